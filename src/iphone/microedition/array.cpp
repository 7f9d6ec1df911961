/*
 * Gives arrays of every element type the same class name, "[", and no newInstance().
 */
#include "iphone/microedition/array.h"

#include "iphone/microedition/String.h"

namespace midp {

Class* array_base::getClass() const { return new ArrayClass(); }
String* ArrayClass::getName() const { return new String("["); }
Object* ArrayClass::newInstance() const { return nullptr; }

}  // namespace midp
