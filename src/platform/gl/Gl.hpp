// OpenGL entry points. We link the core functions directly (libOpenGL exports them) and
// keep to what OpenGL ES 3.0 also has, so the same code serves phones and WebGL 2.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif
