// The PNG and JPEG decoder behind the window icon and the figure previews, for builds that have no
// stb library to link.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>
