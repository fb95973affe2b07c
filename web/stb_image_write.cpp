// The PNG writer's code, which the desktop build gets from Debian's libstb.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
