// The built-in dummy SEP that the sample tool writes.
#pragma once

#include "pdf/sep_print_data.h"

namespace kps::sepdemo {

kps::pdf::SepPrintData sample_sep_record();

}  // namespace kps::sepdemo
