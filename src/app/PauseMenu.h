#pragma once

namespace app {

// The small menu Escape opens: resume or quit.
class PauseMenu {
public:
    enum class Choice { None, Resume, Quit };
    static Choice Draw();
};

}  // namespace app
