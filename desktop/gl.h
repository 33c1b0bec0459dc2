// OpenGL 3.3 core entry points (Mesa exports them; GL_GLEXT_PROTOTYPES declares them).
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
