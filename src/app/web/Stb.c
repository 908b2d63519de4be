/* stb's image and Vorbis decoders and its font reader, compiled once for the web build. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>
#include <stb/stb_vorbis.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
