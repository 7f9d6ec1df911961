/*
 * Gathers a mesh's attribute arrays, packs them into one interleaved block and lets several
 * buffers share it. The array setters work only while m_editable is true and end in
 * updateVertexCount, which also raises the revision. commit works out the offsets, asks
 * CommitBudget for the bytes, copies each array into its slice and then closes editing.
 * committedForm commits a duplicate instead of its own buffer, caches it under a stamp of
 * revisions and returns views over it. The current budget is kept per thread.
 */
#include "iphone/microedition/m3g/VertexBuffer.h"

#include <algorithm>
#include <climits>

#include "platform/log/Log.h"

namespace m3g {

MIDP_CLASS_IMPL(VertexBuffer, VertexBufferClass, "javax.microedition.m3g.VertexBuffer", new VertexBuffer())

namespace {

// Adds 3 and clears the low two bits: 13 becomes 16, 12 stays 12.
int align4(int x) { return (x + 3) & ~3; }

int dataSize(const VertexArray* a) { return a ? a->getVertexDataSize() : 0; }

void hold(VertexArray* a) {
  if (a) a->_incRef();
}

void drop(VertexArray* a) {
  if (a) midp::DECREF(a);
}

}  // namespace

VertexArrayTextureUnit::VertexArrayTextureUnit(VertexArray* array, float scale, float biasS, float biasT)
    : m_array(nullptr), m_scale(scale), m_bias{biasS, biasT} {
  midp::setRef(m_array, array);
}

VertexArrayTextureUnit::~VertexArrayTextureUnit() { midp::releaseRef(m_array); }

VertexBuffer::VertexBuffer()
    : m_vertexCount(0),
      m_defaultColor(static_cast<int>(0xFFFFFFFFu)),
      m_positions(nullptr),
      m_positionScale(1.0f),
      m_positionBias{0.0f, 0.0f, 0.0f},
      m_colors(nullptr),
      m_normals(nullptr),
      m_texUnits(TEXTURE_UNITS),
      m_editable(true),
      m_stride(0) {}

namespace {

// The innermost live budget of this thread. m_previous links it to the one around it, so budgets
// must end in the reverse of the order they began, on the same thread.
thread_local CommitBudget* t_budget = nullptr;

}  // namespace

CommitBudget::CommitBudget(long long bytes) : m_left(bytes), m_refused(0), m_previous(t_budget) { t_budget = this; }

CommitBudget::~CommitBudget() {
  t_budget = m_previous;
  if (m_refused > 0)
    platform::log("committing vertex data: %d block(s) over the budget or beyond memory refused; their meshes draw "
                  "nothing",
                  m_refused);
}

// Charges the innermost budget alone. A refusal takes nothing, so a smaller block can still fit
// later: with 100 bytes left, 120 is refused, and 80 then leaves 20. Without a budget each block
// is judged by itself and no total is kept.
bool CommitBudget::take(long long bytes) {
  CommitBudget* b = t_budget;
  if (!b) {
    if (bytes <= MAX_BLOCK_BYTES) return true;
    platform::log("committing vertex data: a block of %lld bytes refused; its mesh draws nothing", bytes);
    return false;
  }
  if (bytes > b->m_left) {
    ++b->m_refused;
    return false;
  }
  b->m_left -= bytes;
  return true;
}

void CommitBudget::refuseUnheld(long long bytes) {
  if (t_budget)
    ++t_budget->m_refused;
  else
    platform::log("committing vertex data: no memory for a block of %lld bytes; its mesh draws nothing", bytes);
}

VertexBuffer::~VertexBuffer() {
  midp::releaseRef(m_committedForm);
  midp::releaseRef(m_positions);
  midp::releaseRef(m_colors);
  midp::releaseRef(m_normals);
  // The slots are plain pointers, so each unit is deleted here, which also releases its reference
  // to the array.
  for (int i = 0; i < TEXTURE_UNITS; ++i) {
    delete m_texUnits[i];
    m_texUnits[i] = nullptr;
  }
  m_block = midp::array<unsigned char>();
  m_texUnits = midp::array<VertexArrayTextureUnit*>();
}

// The first array present decides, whatever the others hold: 100 positions with 80 normals count
// as 100. Raising the revision here covers every array setter; setDefaultColor does not come
// through, so a new default colour causes no repacking.
void VertexBuffer::updateVertexCount() {
  ++m_revision;
  VertexArray* order[] = {m_positions, m_colors, m_normals, m_texUnits[0] ? m_texUnits[0]->m_array : nullptr,
                          m_texUnits[1] ? m_texUnits[1]->m_array : nullptr};
  m_vertexCount = 0;
  for (VertexArray* a : order) {
    if (a) {
      m_vertexCount = a->getVertexCount();
      return;
    }
  }
}

void VertexBuffer::setPositions(VertexArray* positions, float scale, midp::array<float> bias) {
  setPositions(positions, scale, bias.length > 0 ? static_cast<const float*>(bias.elements()) : nullptr);
}

void VertexBuffer::setPositions(VertexArray* positions, float scale, const float* bias) {
  if (!m_editable) return;
  midp::setRef(m_positions, positions);
  m_positionScale = scale;
  // commit passes m_positionBias itself as the bias, so the field must not be cleared before this
  // copy.
  for (int i = 0; i < 3; ++i) m_positionBias[i] = bias ? bias[i] : 0.0f;
  updateVertexCount();
}

void VertexBuffer::setNormals(VertexArray* normals) {
  if (!m_editable) return;
  midp::setRef(m_normals, normals);
  updateVertexCount();
}

void VertexBuffer::setColors(VertexArray* colors) {
  if (!m_editable) return;
  midp::setRef(m_colors, colors);
  updateVertexCount();
}

void VertexBuffer::setTexCoords(int unit, VertexArray* texCoords, float scale, const float* bias) {
  if (!m_editable || unit < 0 || unit >= TEXTURE_UNITS) return;
  VertexArrayTextureUnit* old = m_texUnits[unit];
  // The new unit takes its reference before the old one lets go, so passing
  // the slot's own array again is safe.
  m_texUnits[unit] =
      texCoords ? new VertexArrayTextureUnit(texCoords, scale, bias ? bias[0] : 0.0f, bias ? bias[1] : 0.0f) : nullptr;
  delete old;
  updateVertexCount();
}

void VertexBuffer::setTexCoords(int unit, VertexArray* texCoords, float scale, const midp::array<float>& bias) {
  setTexCoords(unit, texCoords, scale, bias.length > 0 ? static_cast<const float*>(bias.elements()) : nullptr);
}

VertexArray* VertexBuffer::getPositions(float* scaleBias) const {
  if (scaleBias) {
    scaleBias[0] = m_positionScale;
    for (int i = 0; i < 3; ++i) scaleBias[1 + i] = m_positionBias[i];
  }
  return m_positions;
}

VertexArray* VertexBuffer::getPositions(midp::array<float>& scaleBias) const {
  return getPositions(scaleBias.length >= 4 ? scaleBias.elements() : nullptr);
}

VertexArray* VertexBuffer::getTexCoords(int unit, float* scaleBias) const {
  if (unit < 0 || unit >= TEXTURE_UNITS || !m_texUnits[unit]) return nullptr;
  const VertexArrayTextureUnit* u = m_texUnits[unit];
  if (scaleBias) {
    scaleBias[0] = u->m_scale;
    scaleBias[1] = u->m_bias[0];
    scaleBias[2] = u->m_bias[1];
    scaleBias[3] = 0.0f;
  }
  return u->m_array;
}

VertexArray* VertexBuffer::getTexCoords(int unit, midp::array<float>& scaleBias) const {
  return getTexCoords(unit, scaleBias.length >= 4 ? scaleBias.elements() : nullptr);
}

// Goes through the setters, so the target must still be editable. The interleaved block and stride
// are not carried over; committedForm adds them to its views.
void VertexBuffer::duplicateTo(Object3D* target) const {
  Object3D::duplicateTo(target);
  VertexBuffer* copy = static_cast<VertexBuffer*>(target);
  copy->m_defaultColor = m_defaultColor;
  copy->setPositions(m_positions, m_positionScale, m_positionBias);
  copy->setColors(m_colors);
  copy->setNormals(m_normals);
  for (int i = 0; i < TEXTURE_UNITS; ++i) {
    const VertexArrayTextureUnit* u = m_texUnits[i];
    if (u)
      copy->setTexCoords(i, u->m_array, u->m_scale, u->m_bias);
    else
      copy->setTexCoords(i, nullptr, 1.0f, static_cast<const float*>(nullptr));
  }
}

// Slot 0 catches one array being swapped for another, even one of equal revision; the other slots
// catch writes into arrays that stay in place.
void VertexBuffer::stamp(unsigned* out) const {
  const VertexArray* arrays[5] = {m_positions, m_normals, m_colors, m_texUnits[0] ? m_texUnits[0]->m_array : nullptr,
                                  m_texUnits[1] ? m_texUnits[1]->m_array : nullptr};
  out[0] = m_revision;
  for (int i = 0; i < 5; ++i) out[1 + i] = arrays[i] ? arrays[i]->getRevision() : 0;
}

VertexBuffer* VertexBuffer::committedForm() {
  unsigned now[6];
  stamp(now);
  // The null test is needed because an untouched buffer stamps as six zeros, just like the initial
  // m_committedStamp.
  if (!m_committedForm || !std::equal(now, now + 6, m_committedStamp)) {
    // The duplicate shares the arrays; its commit packs them into a block of
    // its own and leaves this buffer as it was.
    auto* packed = static_cast<VertexBuffer*>(duplicate());
    packed->_incRef();
    // A refusal leaves the cached form and its stamp alone, so the next call tries the packing
    // again.
    if (!packed->commit()) {
      midp::DECREF(packed);
      return nullptr;
    }
    midp::releaseRef(m_committedForm);
    m_committedForm = packed;  // the reference taken above
    std::copy(now, now + 6, m_committedStamp);
  }
  // A buffer of the caller's own (its default colour is its own) over the
  // shared block and the arrays that view it.
  auto* view = static_cast<VertexBuffer*>(m_committedForm->duplicate());
  // The duplicate shares the committed arrays but starts editable, with no block or stride, so
  // these are set by hand.
  view->m_block = m_committedForm->m_block;
  view->m_stride = m_committedForm->m_stride;
  view->m_editable = false;
  view->m_defaultColor = m_defaultColor;
  return view;
}

bool VertexBuffer::commit() {
  if (!m_editable) return true;
  VertexArray* positions = m_positions;
  VertexArray* normals = m_normals;
  VertexArray* colors = m_colors;
  VertexArray* units[TEXTURE_UNITS];
  float unitScale[TEXTURE_UNITS], unitBias[TEXTURE_UNITS][2];
  for (int i = 0; i < TEXTURE_UNITS; ++i) {
    units[i] = m_texUnits[i] ? m_texUnits[i]->m_array : nullptr;
    unitScale[i] = m_texUnits[i] ? m_texUnits[i]->m_scale : 1.0f;
    unitBias[i][0] = m_texUnits[i] ? m_texUnits[i]->m_bias[0] : 0.0f;
    unitBias[i][1] = m_texUnits[i] ? m_texUnits[i]->m_bias[1] : 0.0f;
  }
  // The old arrays stay alive while their replacements are filled.
  hold(positions);
  hold(normals);
  hold(colors);
  for (VertexArray* u : units) hold(u);

  // Example: 3 float positions (12 bytes), 3 byte normals (3), 3 byte colours (3) and 2 short
  // coordinates in unit 0 (4) give n = 12, c = align4(15) = 16, t0 = align4(19) = 20, t1 = 24 and
  // stride 24. An absent array adds nothing.
  int n = align4(dataSize(positions));
  int c = align4(n + dataSize(normals));
  int t0 = align4(c + dataSize(colors));
  int t1 = align4(t0 + dataSize(units[0]));
  int stride = align4(t1 + dataSize(units[1]));

  // Never more vertices than the buffer holds; a block too large for an int
  // holds none.
  int count = m_vertexCount;
  // Tested in 64 bits so that the int products of count and stride below cannot overflow.
  if (static_cast<long long>(count) * stride > INT_MAX) count = 0;
  if (!CommitBudget::take(static_cast<long long>(count) * stride)) {
    drop(positions);
    drop(normals);
    drop(colors);
    for (VertexArray* u : units) drop(u);
    return false;
  }
  midp::array<unsigned char> block(count * stride);  // zero-filled
  // A wrong length means the memory was not to be had. No setter has run yet, so returning the
  // references is enough to leave the buffer as it was.
  if (block.length != count * stride) {
    CommitBudget::refuseUnheld(count * stride);
    drop(positions);
    drop(normals);
    drop(colors);
    for (VertexArray* u : units) drop(u);
    return false;
  }
  // c is a multiple of 4 and the colour fills 3 bytes, so c + 3 is its padding byte: 19, 43, 67
  // and so on for c = 16 and stride 24. The copy below writes just the 3 colour bytes and leaves
  // it standing.
  if (colors && colors->getComponentType() == VertexArray::BYTE && colors->getComponentCount() == 3)
    for (int v = 0; v < count; ++v) block[v * stride + c + 3] = 0xFF;

  // The setters recompute m_vertexCount, hence the saved count. They also need m_editable still
  // true, so it is cleared only after the last of them.
  if (positions)
    setPositions(createSharedVertexArray(positions, block, 0, stride, count), m_positionScale, m_positionBias);
  if (normals) setNormals(createSharedVertexArray(normals, block, n, stride, count));
  if (colors) setColors(createSharedVertexArray(colors, block, c, stride, count));
  int starts[TEXTURE_UNITS] = {t0, t1};
  for (int i = 0; i < TEXTURE_UNITS; ++i)
    if (units[i])
      setTexCoords(i, createSharedVertexArray(units[i], block, starts[i], stride, count), unitScale[i], unitBias[i]);

  drop(positions);
  drop(normals);
  drop(colors);
  for (VertexArray* u : units) drop(u);
  m_block = block;
  m_stride = stride;
  m_editable = false;
  return true;
}

}  // namespace m3g
