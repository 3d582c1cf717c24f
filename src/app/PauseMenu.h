#pragma once

namespace app {

// The small menu Escape opens: resume, the settings (over the paused game) or quit.
class PauseMenu {
public:
    enum class Choice { None, Resume, Settings, Quit };
    static Choice Draw();
};

}  // namespace app
