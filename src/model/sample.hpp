#pragma once

#include "model/document.hpp"

namespace corvel {

// The sample research project: a small study that shows every feature, masking above all.
CorvelDocument sample();

}  // namespace corvel
