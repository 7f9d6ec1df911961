// The module's immediate-mode drawing over OpenGL ES 1.1: begin a
// primitive, give colours, texture coordinates and vertices, end it and it
// is drawn from client arrays. Quads become triangle pairs.
#pragma once

#include <cstdint>

#include "MoreGames/Source/OpenGLSupport/Core_Texture.h"

namespace moregames {

enum : uint32_t {
  CR_LINES = 1,
  CR_LINE_LOOP = 2,
  CR_LINE_STRIP = 3,
  CR_TRIANGLES = 4,
  CR_TRIANGLE_STRIP = 5,
  CR_TRIANGLE_FAN = 6,
  CR_QUADS = 0x80000,
};

// State flags (and the caps crEnable takes for them besides GL_TEXTURE_2D).
enum : uint32_t {
  kCr_Texturing = 0x10000,
  kCr_FlatColor = 0x40000,
};

// Vertices of one primitive, quad expansion included.
constexpr int kCr_BatchLimit = 128;

// GL state, descriptors and the white texture.
void Core_OpenGL_Setup();
// Core_OpenGL_Setup and an empty texture list.
void Core_Rendering_Setup();
// Releases every texture, the pack block and the white texture record.
void Core_Rendering_Cleanup();
// The white texture ("white_4444").
Core_Texture* Core_GetWhiteTexture();

void crBegin(uint32_t type);
void crColor4f(float r, float g, float b, float a);
void crTexCoord2f(float u, float v);
void crVertex3f(float x, float y, float z);
void crVertex2f(float x, float y);
void crEnd();
void crEnable(uint32_t cap);
void crDisable(uint32_t cap);
void crSetTexture(Core_Texture* texture);
// 1 alpha blending (the initial mode), 2 additive.
void crSetBlendMode(int mode);

void crMatrixMode(GLenum mode);
void crLoadIdentity();
void crScalef(float x, float y, float z);
void crRotatef(float angle, float x, float y, float z);
void crTranslatef(float x, float y, float z);
void crPushMatrix();
void crPopMatrix();
void crOrtho2D(float left, float right, float bottom, float top);
void crPerspective(float fovy, float aspect, float zNear, float zFar);

// Enters (true) or leaves the 480 x 320 screen-space projection; only the
// outermost level changes the matrices. A screen point (X, Y) lands at
// (320 - Y, X) of the portrait surface.
void Core_Set2DFrustum(bool enter);

// What the current primitive holds so far (for checks).
int crGetVertexCount();
const float* crGetVertices();
const float* crGetColors();
const float* crGetTexCoords();
uint32_t crGetStateFlags();

}  // namespace moregames
