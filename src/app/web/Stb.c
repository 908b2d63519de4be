/* stb's image and Vorbis decoders, compiled once for the web build. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>
#include <stb/stb_vorbis.h>
