#pragma once

#include <string>

// The product's web pages, handed to the desktop to open. Both lie on one site.
namespace mainwin::WebLinks {

inline constexpr const char* kWebSite = "https://www.quillmoor.com";
inline constexpr const char* kTutorialPage = "/how-to-convert-velmora.html";
inline constexpr const char* kHomePage = "/velmora.html";

inline std::string Address(const char* page) {
    return std::string(kWebSite) + page;
}

} // namespace mainwin::WebLinks
