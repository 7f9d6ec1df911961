// The string pool, the text ring and the formatters. Every text is built in
// storage made at start-up: the pool, the ring slots and the scratch string.
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "iphone/zel_sdk/im/SDKString.h"

namespace {

// Writes characters into a writable string from a position on, dropping
// what its capacity cannot hold; done() sets the length.
class Writer {
 public:
  // With keep, writing goes on after the present text; otherwise it starts at 0 and the old length
  // stands until done(). A null or read-only string turns the writer into one that stores nothing.
  explicit Writer(SDKStringZel& out, bool keep = false) : s(out.getString()) {
    if (s && !s->isWritable()) s = nullptr;
    pos = s && keep ? s->length : 0;
  }
  void put(unsigned short ch) {
    if (s && pos < s->capacity) s->setCharAt(pos, ch);
    ++pos;
  }
  void put(const char* text) {
    // The cast stops a signed char from being extended: byte 0xE9 stays 233 instead of becoming
    // 65513.
    for (; *text; ++text) put(static_cast<unsigned char>(*text));
  }
  void put(const SDKString* other) {
    if (!other) return;
    for (int i = 0; i < other->length; ++i) put(other->charAt(i));
  }
  void done() {
    if (s) s->setLength(pos);
  }

 private:
  SDKString* s;
  int pos;
};

}  // namespace

// ---- The pool ----

void AppEngine::initTempStringBuffers() {
  AppEngine* e = getCanvas();
  if (!e) return;
  for (int i = 0; i < STRING_POOL_SIZE; ++i) {
    // A second call keeps the buffers it finds but marks them all free, so no buffer handed out
    // earlier may still be in use.
    if (!e->tempStringBuffers[i]) e->tempStringBuffers[i] = new SDKStringZel(STRING_POOL_CAPACITY, 0);
    e->tempStringBufferInUse[i] = false;
  }
  e->tempNumberString = SDKStringZel(NUMBER_STRING_CAPACITY, 0);
  e->tempStringBufferNextFree = 0;
}

// Hands out the slot in tempStringBufferNextFree, which is a free slot or -1, and looks for the
// next one straight away. Null means that the pool is used up. The caller gives the buffer back
// with releaseStringBuffer.
SDKStringZel* AppEngine::getStringBuffer() {
  AppEngine* e = getCanvas();
  if (!e || e->tempStringBufferNextFree < 0) return nullptr;
  const int h = e->tempStringBufferNextFree;
  SDKStringZel* s = e->tempStringBuffers[h];
  if (!s) return nullptr;
  s->data->setLength(0);
  e->tempStringBufferInUse[h] = true;
  e->tempStringBufferNextFree = -1;
  // The search starts behind h and wraps round. Its last step is h itself, just marked as used, so
  // a full pool leaves -1.
  for (int k = 1; k <= STRING_POOL_SIZE; ++k) {
    const int i = (h + k) % STRING_POOL_SIZE;
    if (!e->tempStringBufferInUse[i]) {
      e->tempStringBufferNextFree = i;
      break;
    }
  }
  return s;
}

void AppEngine::releaseStringBuffer(SDKStringZel& s) {
  AppEngine* e = getCanvas();
  if (!e || !s.data) return;
  for (int i = 0; i < STRING_POOL_SIZE; ++i) {
    // The slot is found by its data pointer, so another SDKStringZel on the same data releases it
    // too. A string from outside the pool changes nothing.
    if (e->tempStringBuffers[i] && e->tempStringBuffers[i]->data == s.data) {
      e->tempStringBufferInUse[i] = false;
      if (e->tempStringBufferNextFree == -1) e->tempStringBufferNextFree = i;
      return;
    }
  }
}

// ---- Texts ----

SDKStringZel AppEngine::getString(int textId) {
  // The slot is filled again after TEXT_RING_SIZE further calls. A text needed for longer should
  // go through copyString, which writes the characters into the caller's string.
  SDKStringZel& slot = textRing[textRingIndex];
  textRingIndex = (textRingIndex + 1) % TEXT_RING_SIZE;
  if (textId == 0 || textId == 1)
    SDKUtils::getHeaderString(SDKUtils::getCurrentLanguage(), textId, slot);
  else
    SDKUtils::getString(textId, slot);
  return slot;
}

void AppEngine::copyString(SDKStringZel& out, int textId) {
  if (out.data) out.data->setLength(0);
  appendString(out, textId);
}

void AppEngine::appendString(SDKStringZel& out, SDKStringZel& s) {
  Writer w(out, true);
  w.put(s.getString());
  w.done();
}

void AppEngine::appendString(SDKStringZel& out, const char* s) {
  if (!s) return;
  Writer w(out, true);
  w.put(s);
  w.done();
}

void AppEngine::appendString(SDKStringZel& out, int textId) {
  SDKStringZel text = getString(textId);
  appendString(out, text);
}

// ---- Numbers ----

void AppEngine::intToSDKString(int value, bool separators, SDKStringZel& out) {
  // This takes a ring slot even when no separators are wanted, so number formatting also uses up
  // the ring.
  SDKStringZel separator = getString(TEXT_THOUSANDS);
  Writer w(out);
  // 64 bits: the magnitude of INT_MIN does not fit an int.
  long long v = std::llabs(static_cast<long long>(value));
  if (v == 0) {
    w.put('0');
  } else {
    bool started = false;
    // Ten steps from 10^9 cover the largest magnitude, 2147483648. Zeros before the first digit
    // are skipped, which is why 0 has its own branch.
    long long divisor = 1000000000LL;
    for (int step = 0; step < 10; ++step) {
      const long long digit = v / divisor;
      if (digit != 0 || started) {
        if (!started && value < 0) w.put('-');
        started = true;
        w.put(static_cast<unsigned short>('0' + digit));
        // A separator follows the digit of 10^9, 10^6 or 10^3. For 1234567 with a comma, it comes
        // after the 1 and after the 4: 1,234,567.
        if (separators && (divisor == 1000000000LL || divisor == 1000000LL || divisor == 1000LL))
          w.put(separator.getString());
      }
      v -= digit * divisor;
      divisor /= 10;
    }
  }
  w.done();
}

void AppEngine::appendInt(SDKStringZel& out, int value) {
  // The shared scratch string is overwritten here, so out must not be tempNumberString itself.
  intToSDKString(value, false, tempNumberString);
  appendString(out, tempNumberString);
}

void AppEngine::appendInt000(SDKStringZel& out, int value) {
  intToSDKString(value, false, tempNumberString);
  Writer w(out, true);
  // Pads with spaces to three characters, the sign included: 7 gets two spaces, -5 gets one and
  // 1234 none.
  for (int n = tempNumberString.data ? tempNumberString.data->length() : 0; n < 3; ++n) w.put(' ');
  w.put(tempNumberString.getString());
  w.done();
}

void AppEngine::moneyToSDKString(int amount, SDKStringZel& out) {
  // The separated digits, without the sign (at most 10 digits and 3
  // separators of a few characters each).
  intToSDKString(amount, true, out);
  // The digits are copied aside because out is about to be rewritten from the template. The sign
  // is left out, as it goes before the whole text: -1500 with the template "$\0" and a comma gives
  // -$1,500.
  unsigned short digits[STRING_POOL_CAPACITY];
  int count = 0;
  if (SDKString* s = out.getString())
    for (int i = amount < 0 ? 1 : 0; i < s->length && count < STRING_POOL_CAPACITY; ++i) digits[count++] = s->charAt(i);

  // Text 371 with every "\0" replaced by the digits and "\\" read as one
  // backslash; other placeholders stay as they are.
  SDKStringZel templ = getString(TEXT_MONEY);
  const SDKString* t = templ.getString();
  Writer w(out);
  if (amount < 0) w.put('-');
  const int n = t ? t->length : 0;
  for (int i = 0; i < n; ++i) {
    const unsigned short c = t->charAt(i);
    // A backslash at the very end, or before another character, is copied as it is.
    if (c == '\\' && i + 1 < n) {
      const unsigned short next = t->charAt(i + 1);
      if (next == '\\') {
        w.put('\\');
        ++i;
        continue;
      }
      if (next == '0') {
        for (int k = 0; k < count; ++k) w.put(digits[k]);
        ++i;
        continue;
      }
    }
    w.put(c);
  }
  w.done();
}

void AppEngine::timeToSDKString(int ms, int decimals, SDKStringZel& out) {
  const long long t = std::llabs(static_cast<long long>(ms));
  // Hours do not wrap, while minutes and seconds are taken modulo 60 below. 3723450 ms with one
  // decimal gives hours 01, minutes 02, seconds 03 and fraction 4, cut and not rounded.
  const long long seconds = t / 1000, minutes = seconds / 60, hours = minutes / 60;
  const int d = decimals < 0 ? 0 : (decimals > 3 ? 3 : decimals);
  static const int kScale[4] = {1000, 100, 10, 1};
  const int fraction = d > 0 ? static_cast<int>(t % 1000) / kScale[d] : 0;

  if (out.data) out.data->setLength(0);
  // With the pool used up, out stays empty. Any return added below must release this buffer first.
  SDKStringZel* field = getStringBuffer();
  if (!field) return;
  // A field of at least `width` digits, padded with zeros.
  auto appendField = [&](long long value, int width) {
    intToSDKString(static_cast<int>(value), false, *field);
    Writer w(out, true);
    for (int n = field->data->length(); n < width; ++n) w.put('0');
    w.put(field->getString());
    w.done();
  };
  if (ms < 0) appendString(out, "-");
  if (hours > 0) {
    appendField(hours, 2);
    appendString(out, TEXT_TIME_SEPARATOR);
  }
  appendField(minutes % 60, 2);
  appendString(out, TEXT_TIME_SEPARATOR);
  appendField(seconds % 60, 2);
  if (d > 0) {
    appendString(out, TEXT_DECIMAL_MARK);
    // The width keeps leading zeros: 45 ms with three decimals reads 045, not 45.
    appendField(fraction, d);
  }
  releaseStringBuffer(*field);
}

void AppEngine::setRecordToString(SDKStringZel& out, int eventType, int record) {
  // A negative record means none has been set. Type 8 then shows 0, the other types the no-record
  // text.
  if (record < 0) {
    if (eventType == 8)
      intToSDKString(0, true, out);
    else
      copyString(out, TEXT_NO_RECORD);
    return;
  }
  switch (eventType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
      timeToSDKString(record, 1, out);
      break;
    case 6:
      moneyToSDKString(record, out);
      break;
    case 8:
      intToSDKString(record, true, out);
      break;
    default:
      copyString(out, TEXT_NO_RECORD);
      break;
  }
}

void AppEngine::setRecordForEventToString(SDKStringZel& out, int sector, int event) {
  // The event is dereferenced at once, so sector and event must name an existing one.
  setRecordToString(out, getEvent(sector, event)->type, getRecordForEvent(sector, event));
}
