#include "iphone/microedition/m3g/renderer/opengles/Image2DBindGLES.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "iphone/microedition/iphone/GLCalls.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/renderer/opengles/CompressedTextures.h"
#include "platform/gl/GLES.h"

namespace m3g {

namespace {

constexpr int kMaxUploadSize = 1024;

struct Upload {
  int alignment;
  GLenum internalFormat;  // for compressed forms, the GL compressed format
  GLenum format;
  GLenum type;
  bool compressed;
};

// The GL form of a format; false for a code outside the image formats.
bool uploadForm(int format, Upload& u) {
  switch (format) {
    // One or two bytes a pixel, as the image lays them out.
    case Image2D::ALPHA:
      u = {1, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, false};
      return true;
    case Image2D::LUMINANCE:
      u = {1, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, false};
      return true;
    case Image2D::LUMINANCE_ALPHA:
      u = {1, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false};
      return true;
    case Image2D::RGB:
      u = {1, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, false};
      return true;
    case Image2D::RGBA:
      u = {4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, false};
      return true;
    case Image2D::RGB565:
      u = {2, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false};
      return true;
    case Image2D::RGBA5551:
      u = {2, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, false};
      return true;
    case Image2D::RGBA4444:
      u = {2, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, false};
      return true;
    case Image2D::ATC_RGB:
      u = {1, GL_ATC_RGB_AMD, 0, 0, true};
      return true;
    case Image2D::ATC_RGBA:
      u = {1, GL_ATC_RGBA_EXPLICIT_ALPHA_AMD, 0, 0, true};
      return true;
    case Image2D::PVRTC_RGB_2BPP:
      u = {1, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, true};
      return true;
    case Image2D::PVRTC_RGBA_2BPP:
      u = {1, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, true};
      return true;
    case Image2D::PVRTC_RGB_4BPP:
      u = {1, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, true};
      return true;
    case Image2D::PVRTC_RGBA_4BPP:
      u = {1, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, true};
      return true;
    default:
      return false;
  }
}

bool isATC(int format) { return format == Image2D::ATC_RGB || format == Image2D::ATC_RGBA; }

// Support is read once from the extension string (the entry points of a
// missing extension still resolve, so they prove nothing). 0 unknown, 1 yes,
// 2 no.
bool formatSupported(int format) {
  static std::atomic<int> atc{0}, pvrtc{0};
  std::atomic<int>& known = isATC(format) ? atc : pvrtc;
  int state = known.load(std::memory_order_acquire);
  if (state == 0) {
    bool yes = isATC(format) ? glesHasExtension("GL_AMD_compressed_ATC_texture") ||
                                   glesHasExtension("GL_ATI_texture_compression_atitc")
                             : glesHasExtension("GL_IMG_texture_compression_pvrtc");
    state = yes ? 1 : 2;
    known.store(state, std::memory_order_release);
  }
  return state == 1;
}

// The level decoded in software to RGBA; opaque for the formats without
// alpha.
void decodeLevel(int format, const unsigned char* data, int size, int w, int h, std::vector<unsigned char>& rgba) {
  rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  switch (format) {
    case Image2D::ATC_RGB:
    case Image2D::ATC_RGBA:
      decodeATC(data, size, w, h, format == Image2D::ATC_RGBA, rgba.data());
      break;
    default:
      decodePVRTC(data, size, w, h, format == Image2D::PVRTC_RGB_2BPP || format == Image2D::PVRTC_RGBA_2BPP,
                  rgba.data());
      break;
  }
  if (format == Image2D::ATC_RGB || format == Image2D::PVRTC_RGB_2BPP || format == Image2D::PVRTC_RGB_4BPP)
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

bool samplesLevels(int minFilter) {
  return minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_LINEAR_MIPMAP_NEAREST ||
         minFilter == GL_NEAREST_MIPMAP_LINEAR || minFilter == GL_LINEAR_MIPMAP_LINEAR;
}

// Uploads the image's levels from `first` on as GL levels from `glLevel` on;
// with `baseOnly`, only the first one uploaded. Returns the level after the
// last one uploaded when the image has more, else 0.
int uploadLevels(Image2D* image, GLenum target, const Upload& u, int first, int glLevel, bool baseOnly) {
  const int format = image->getFormat();
  const bool software = u.compressed && !formatSupported(format);
  glPixelStorei(GL_UNPACK_ALIGNMENT, software ? 4 : u.alignment);
  std::vector<unsigned char> decoded;
  const int held = image->getHeldMipMapLevels();
  // A discarded image (or a duplicate, which never had pixels) uploads
  // nothing and leaves an incomplete texture, which GL treats as none.
  for (int level = first; level < held; ++level) {
    int w = image->getMipMapWidth(level), h = image->getMipMapHeight(level);
    if (w > kMaxUploadSize || h > kMaxUploadSize) continue;
    const unsigned char* data = image->getMipMapData(level);
    int size = image->getMipMapDataSize(level);
    if (software) {
      // Mesa offers neither ATC nor PVRTC: decode on the CPU.
      decodeLevel(format, data, size, w, h, decoded);
      glTexImage2D(target, glLevel, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, decoded.data());
    } else if (u.compressed) {
      glCompressedTexImage2D(target, glLevel, u.internalFormat, w, h, 0, size, data);
    } else {
      glTexImage2D(target, glLevel, static_cast<GLint>(u.internalFormat), w, h, 0, u.format, u.type, data);
    }
    ++glLevel;
    if (baseOnly) return level + 1 < held ? level + 1 : 0;
  }
  return 0;
}

// A filter now samples the levels below the base that the first bind left
// out: they are uploaded from a mutable image, or, when an immutable image
// has already given up its pixels, GL averages them from the base.
void uploadPendingLevels(Image2D* image, GLenum target, Image2DPlatformData* pd) {
  Upload u;
  if (image->getHeldMipMapLevels() > 0 && uploadForm(image->getFormat(), u)) {
    uploadLevels(image, target, u, pd->pendingLevel, 1, false);
  } else {
    glGenerateMipmapOES(target);
  }
  pd->pendingLevel = 0;
}

}  // namespace

bool glesHasExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all || !name || !*name) return false;
  size_t n = std::strlen(name);
  for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name)) {
    bool starts = p == all || p[-1] == ' ';
    bool ends = p[n] == '\0' || p[n] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

void Image2DBindGLES(Image2D* image, int target, int magFilter, int minFilter, int wrapS, int wrapT) {
  Image2DPlatformData* pd = image->getPlatformData();
  if (pd->textureName != 0) {
    glBindTexture(static_cast<GLenum>(target), static_cast<GLuint>(pd->textureName));
    auto setParameter = glCalls().texParameterx;
    if (pd->magFilter != magFilter) setParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    if (pd->minFilter != minFilter) setParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    if (pd->wrapS != wrapS) setParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    if (pd->wrapT != wrapT) setParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    pd->magFilter = magFilter;
    pd->minFilter = minFilter;
    pd->wrapS = wrapS;
    pd->wrapT = wrapT;
    if (pd->pendingLevel != 0 && samplesLevels(minFilter)) uploadPendingLevels(image, static_cast<GLenum>(target), pd);
    return;
  }

  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(static_cast<GLenum>(target), name);
  auto setParameter = glCalls().texParameterx;
  setParameter(static_cast<GLenum>(target), GL_TEXTURE_MAG_FILTER, magFilter);
  setParameter(static_cast<GLenum>(target), GL_TEXTURE_MIN_FILTER, minFilter);
  setParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
  setParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);

  // Levels below the base are built and uploaded only for a filter that
  // samples them.
  Upload u;
  int pending = 0;
  if (uploadForm(image->getFormat(), u))
    pending = uploadLevels(image, static_cast<GLenum>(target), u, 0, 0, !samplesLevels(minFilter));
  if (!image->isMutable()) image->discard();
  pd->pendingLevel = pending;

  pd->textureName = static_cast<int>(name);
  pd->magFilter = magFilter;
  pd->minFilter = minFilter;
  pd->wrapS = wrapS;
  pd->wrapT = wrapT;
  pd->destructor = glesTextureDestructor;
  glBindTexture(static_cast<GLenum>(target), name);
}

}  // namespace m3g
