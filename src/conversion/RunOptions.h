#pragma once

#include "settings/Options.h"

#include <functional>

namespace conversion {

// Where a run reads its options, each time it needs them: the output folder as the run starts,
// and the folder, quality and colour depth at every page it saves, so a change made meanwhile
// counts from the next page. The caller chooses the source; the main window hands over the
// settings dialog's current values.
using RunOptions = std::function<settings::Options()>;

} // namespace conversion
