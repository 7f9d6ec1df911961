/*
 * Holds the one GL call table, built on first use.
 */
#include "iphone/microedition/iphone/GLCalls.h"

namespace m3g {

GLCalls& glCalls() {
  static GLCalls calls;
  return calls;
}

}  // namespace m3g
