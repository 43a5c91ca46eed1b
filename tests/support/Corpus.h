#pragma once

#include <gtest/gtest.h>
#include <string>

namespace testsupport {

// Whether the real-world documents (../shared/corpus beside the project) are there; a lone
// clone of the project has none.
bool CorpusIsThere();

// The path of the real-world document `name`.
std::string CorpusDocument(const std::string& name);

inline const char* const kNoCorpus = "no real-world documents: ../shared/corpus is not there";

} // namespace testsupport

// First in a test that reads real-world documents: skips it, saying why, when they are not there.
#define SKIP_WITHOUT_CORPUS()                                                                      \
    do {                                                                                           \
        if (!testsupport::CorpusIsThere()) {                                                       \
            GTEST_SKIP() << testsupport::kNoCorpus;                                                \
        }                                                                                          \
    } while (false)
