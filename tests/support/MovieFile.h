// The tests' movies: the platform's movie writer under the tests' names.
#pragma once

#include "platform/media/MovieWriter.h"

namespace testsupport {

using platform::media::MovieContent;
using platform::media::writeMovie;

}  // namespace testsupport
