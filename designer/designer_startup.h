// The designer's start-up screen and the loading of the screen image.
#pragma once

#include <string>

namespace designer {

void showBanner();
void loadScreen(std::string& baseName);

}  // namespace designer
