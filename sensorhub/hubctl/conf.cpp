#include <cstdio>

#include "uctlif.h"

conf::conf(const std::string& path) {
    config_init(&cfg);
    if (config_read_file(&cfg, path.c_str()) != CONFIG_TRUE) {
        const char* text = config_error_text(&cfg);
        const char* file = config_error_file(&cfg);
        printf("%s\n", text ? text : "");
        if (file) printf("%s\n", file);
        printf("%d\n", config_error_line(&cfg));
        config_destroy(&cfg);
        throw 1;
    }
}

conf::~conf() {
    config_destroy(&cfg);
}
