// The one place that knows where each platform keeps its GL, GLU and GLUT
// headers. Both programs include this and nothing else of GL's; the loader
// knows nothing of GL.
#pragma once

#if defined(__APPLE__)
// Apple ships GL and GLUT as frameworks and marks them deprecated.
#define GL_SILENCE_DEPRECATION
#include <GLUT/glut.h>
#include <OpenGL/gl.h>
#include <OpenGL/glu.h>
#elif defined(_WIN32)
// Windows' gl.h needs the calling-convention macros that windows.h defines.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h must come first.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>
#else
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>
#endif
