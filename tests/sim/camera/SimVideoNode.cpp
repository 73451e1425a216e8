#include "SimVideoNode.h"

#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>

#include "SimCameraDevice.h"
#include "SimRequestLog.h"

namespace qxsim {

namespace {

constexpr uint32_t kCaptureCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
constexpr uint8_t kClockSelector = 23;

std::vector<SimFormat> formatsOf(int stream) {
    std::vector<SimFormat> out;
    switch (stream) {
        case 0:
            for (uint32_t h : {361u, 469u, 242u})
                out.push_back({v4l2_fourcc('Z', '1', '6', ' '), 628, h});
            break;
        case 1:
            for (uint32_t f : {v4l2_fourcc('Y', '1', '2', 'I'), v4l2_fourcc('Y', '1', '6', ' '),
                               v4l2_fourcc('Y', '8', 'I', ' '), v4l2_fourcc('G', 'R', 'E', 'Y')}) {
                for (uint32_t h : {373u, 481u, 254u}) out.push_back({f, 640, h});
            }
            break;
        case 2:
            for (auto s : {std::make_pair(640u, 480u), std::make_pair(1920u, 1080u),
                           std::make_pair(1280u, 720u), std::make_pair(320u, 240u)}) {
                out.push_back({v4l2_fourcc('Y', 'U', 'Y', 'V'), s.first, s.second});
            }
            out.push_back({v4l2_fourcc('R', 'W', '1', '0'), 2400, 1081});
            break;
        default:
            out.push_back({v4l2_fourcc('Y', 'U', 'Y', 'V'), 640, 480});
            out.push_back({v4l2_fourcc('M', 'J', 'P', 'G'), 1280, 720});
            break;
    }
    return out;
}

std::map<uint32_t, SimControl> controlsOf() {
    // minimum, maximum, step, default, value, flags
    return {
        {V4L2_CID_EXPOSURE_AUTO, {0, 3, 1, 3, 3, 0}},
        {V4L2_CID_EXPOSURE_ABSOLUTE, {1, 10000, 1, 166, 166, 0}},
        {V4L2_CID_AUTOGAIN, {0, 1, 1, 1, 1, 0}},
        {V4L2_CID_GAIN, {16, 248, 1, 16, 16, 0}},
        {V4L2_CID_BRIGHTNESS, {-64, 64, 1, 0, 0, 0}},
        {V4L2_CID_CONTRAST, {0, 100, 1, 50, 50, 0}},
        {V4L2_CID_SATURATION, {0, 100, 1, 64, 64, 0}},
        {V4L2_CID_HUE, {-180, 180, 1, 0, 0, 0}},
        {V4L2_CID_GAMMA, {100, 500, 1, 300, 300, 0}},
        {V4L2_CID_AUTO_WHITE_BALANCE, {0, 1, 1, 1, 1, 0}},
        {V4L2_CID_DO_WHITE_BALANCE, {0, 0, 0, 0, 0, V4L2_CTRL_FLAG_WRITE_ONLY}},
        {V4L2_CID_SHARPNESS, {0, 100, 1, 50, 50, 0}},
        {V4L2_CID_BACKLIGHT_COMPENSATION, {0, 1, 1, 0, 0, 0}},
        {V4L2_CID_POWER_LINE_FREQUENCY, {0, 2, 1, 1, 1, 0}},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE, {2800, 6500, 10, 4600, 4600, 0}},
    };
}

}  // namespace

SimVideoNode::SimVideoNode(int index_, std::string interfaceName,
                           std::shared_ptr<SimCameraDevice> device, int stream_)
    : index(index_),
      interfaceText(std::move(interfaceName) + "\n"),
      capabilities(kCaptureCaps | V4L2_CAP_DEVICE_CAPS),
      deviceCaps(kCaptureCaps),
      controls(controlsOf()),
      formats(formatsOf(stream_)),
      format(formats.front()),
      field(V4L2_FIELD_NONE),
      stream(std::make_shared<SimStream>(stream_, device)),
      m_device(std::move(device)),
      m_stream(stream_) {}

int SimVideoNode::Ioctl(unsigned long request, void* arg, SimRequest& record) {
    if (!arg) return EFAULT;
    switch (request) {
        case VIDIOC_QUERYCAP: {
            auto* cap = static_cast<v4l2_capability*>(arg);
            std::memset(cap, 0, sizeof *cap);
            std::strncpy(reinterpret_cast<char*>(cap->driver), "uvcvideo", sizeof cap->driver - 1);
            cap->capabilities = capabilities;
            cap->device_caps = deviceCaps;
            return 0;
        }
        case VIDIOC_S_FMT:
            return SetFormat(arg);
        case VIDIOC_G_FMT: {
            auto* fmt = static_cast<v4l2_format*>(arg);
            if (fmt->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
            fmt->fmt.pix.width = format.width;
            fmt->fmt.pix.height = format.height;
            fmt->fmt.pix.pixelformat = format.fourcc;
            fmt->fmt.pix.field = field;
            return 0;
        }
        case VIDIOC_G_PARM: {
            auto* parm = static_cast<v4l2_streamparm*>(arg);
            if (parm->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
            std::memset(&parm->parm, 0, sizeof parm->parm);
            parm->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
            parm->parm.capture.timeperframe = {frameNumerator, frameDenominator};
            return 0;
        }
        case VIDIOC_S_PARM: {
            auto* parm = static_cast<v4l2_streamparm*>(arg);
            if (parm->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
            const v4l2_fract t = parm->parm.capture.timeperframe;
            // The driver keeps the interval when asked for none.
            if (t.numerator != 0 && t.denominator != 0) {
                frameNumerator = t.numerator;
                frameDenominator = t.denominator;
            }
            record.value = static_cast<int32_t>(t.denominator);
            return 0;
        }
        case VIDIOC_G_CTRL:
        case VIDIOC_S_CTRL: {
            auto* c = static_cast<v4l2_control*>(arg);
            record.controlId = c->id;
            auto it = controls.find(c->id);
            if (it == controls.end() || (it->second.flags & V4L2_CTRL_FLAG_DISABLED)) {
                return EINVAL;
            }
            SimControl& control = it->second;
            if (request == VIDIOC_G_CTRL) {
                if (control.flags & V4L2_CTRL_FLAG_WRITE_ONLY) return EACCES;
                c->value = control.value;
                record.value = c->value;
                return 0;
            }
            record.value = c->value;
            if (control.flags & V4L2_CTRL_FLAG_READ_ONLY) return EACCES;
            if (c->value < control.minimum || c->value > control.maximum) return ERANGE;
            control.value = c->value;
            return 0;
        }
        case VIDIOC_QUERYCTRL: {
            auto* q = static_cast<v4l2_queryctrl*>(arg);
            record.controlId = q->id;
            auto it = controls.find(q->id);
            if (it == controls.end()) return EINVAL;
            const SimControl& control = it->second;
            q->minimum = control.minimum;
            q->maximum = control.maximum;
            q->step = control.step;
            q->default_value = control.defaultValue;
            q->flags = control.flags;
            return 0;
        }
        case VIDIOC_REQBUFS: {
            auto* req = static_cast<v4l2_requestbuffers*>(arg);
            record.value = static_cast<int32_t>(req->count);
            return stream->RequestBuffers(*req, format);
        }
        case VIDIOC_QUERYBUF:
            return stream->QueryBuffer(*static_cast<v4l2_buffer*>(arg));
        case VIDIOC_QBUF: {
            const auto* buf = static_cast<const v4l2_buffer*>(arg);
            record.value = static_cast<int32_t>(buf->index);
            return stream->QueueBuffer(*buf);
        }
        case VIDIOC_DQBUF: {
            auto* buf = static_cast<v4l2_buffer*>(arg);
            const int error = stream->DequeueBuffer(*buf);
            if (error == 0) record.value = static_cast<int32_t>(buf->index);
            return error;
        }
        case VIDIOC_STREAMON:
        case VIDIOC_STREAMOFF: {
            const int type = *static_cast<int*>(arg);
            if (type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
            return request == VIDIOC_STREAMON ? stream->StreamOn() : stream->StreamOff();
        }
        case UVCIOC_CTRL_QUERY:
            return ExtensionUnitQuery(arg, record);
        default:
            return ENOTTY;
    }
}

void SimVideoNode::Describe(unsigned long request, const void* arg, SimRequest& record) {
    if (!arg) return;
    switch (request) {
        case UVCIOC_CTRL_QUERY: {
            const auto* xu = static_cast<const uvc_xu_control_query*>(arg);
            record.unit = xu->unit;
            record.selector = xu->selector;
            record.query = xu->query;
            record.size = xu->size;
            if (xu->query == SimExtensionUnit::kSetCur && xu->data) {
                record.payload.assign(xu->data, xu->data + xu->size);
            }
            break;
        }
        case VIDIOC_G_CTRL:
        case VIDIOC_S_CTRL: {
            const auto* c = static_cast<const v4l2_control*>(arg);
            record.controlId = c->id;
            record.value = c->value;
            break;
        }
        case VIDIOC_QUERYCTRL:
            record.controlId = static_cast<const v4l2_queryctrl*>(arg)->id;
            break;
        default:
            break;
    }
}

int SimVideoNode::SetFormat(void* arg) {
    auto* fmt = static_cast<v4l2_format*>(arg);
    if (fmt->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
    v4l2_pix_format& pix = fmt->fmt.pix;
    // As the driver does: an unknown format falls back to the first one, an unknown size to
    // the first size of the format; the adjusted values are handed back.
    const SimFormat* chosen = nullptr;
    const SimFormat* firstOfFourcc = nullptr;
    for (const SimFormat& f : formats) {
        if (f.fourcc != pix.pixelformat) continue;
        if (!firstOfFourcc) firstOfFourcc = &f;
        if (f.width == pix.width && f.height == pix.height) chosen = &f;
    }
    if (!chosen) chosen = firstOfFourcc ? firstOfFourcc : &formats.front();
    format = *chosen;
    field = V4L2_FIELD_NONE;
    pix.width = format.width;
    pix.height = format.height;
    pix.pixelformat = format.fourcc;
    pix.field = field;
    return 0;
}

int SimVideoNode::ExtensionUnitQuery(void* arg, SimRequest& record) {
    auto* xu = static_cast<uvc_xu_control_query*>(arg);
    Describe(UVCIOC_CTRL_QUERY, arg, record);
    // The Left-Right interface of a camera carries the whole unit; the other two answer only
    // reads of the camera clock, which their streams are stamped with.
    if (!m_device || xu->unit != SimExtensionUnit::kUnit) return ENOENT;
    const bool clockRead = xu->selector == kClockSelector && xu->query == SimExtensionUnit::kGetCur;
    if (m_stream != 1 && !clockRead) return ENOENT;
    bool isCommand = false;
    const int err =
        m_device->XU().Query(*m_device, xu->selector, xu->query, xu->size, xu->data, &isCommand);
    record.isCommand = isCommand;
    if (err == 0 && xu->query == SimExtensionUnit::kGetCur) {
        record.payload.assign(xu->data, xu->data + xu->size);
    }
    return err;
}

}  // namespace qxsim
