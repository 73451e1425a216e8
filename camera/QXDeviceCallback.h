#pragma once

// Progress of long flash operations: one tick per page or sector. The object belongs to the
// caller; the library only keeps a pointer to it and never deletes it, so the destructor is not
// part of the interface.
class QXDeviceCallback {
public:
    // Callers pass 0; implementations ignore the argument.
    virtual void tick(int unused) = 0;

protected:
    QXDeviceCallback() = default;
    QXDeviceCallback(const QXDeviceCallback&) = default;
    QXDeviceCallback& operator=(const QXDeviceCallback&) = default;
    ~QXDeviceCallback() = default;
};
