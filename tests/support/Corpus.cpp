/*
 * Checks that the VELMORA_CORPUS_DIR directory exists and builds a document's path by joining a
 * name onto it.
 */
#include "support/Corpus.h"

#include <filesystem>

namespace testsupport {

bool CorpusIsThere() {
    return std::filesystem::is_directory(VELMORA_CORPUS_DIR);
}

std::string CorpusDocument(const std::string& name) {
    return std::string(VELMORA_CORPUS_DIR) + "/" + name;
}

} // namespace testsupport
