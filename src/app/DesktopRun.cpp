#include "app/DesktopRun.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

#include "app/CameraView.h"
#include "app/DebugConsole.h"
#include "app/DesktopAudio.h"
#include "app/DesktopHaptics.h"
#include "app/PauseMenu.h"
#include "app/Renderer.h"
#include "app/Replay.h"
#include "app/SaveWatch.h"
#include "app/Screenshot.h"
#include "app/SoundRenderer.h"
#include "app/StopSignals.h"
#include "battle/BattleManager.h"
#include "characters/OwnerController.h"
#include "content/AssetFiles.h"
#include "content/AudioSettings.h"
#include "content/BattleMap.h"
#include "content/BattleTriggerTemplate.h"
#include "content/DataHandlers.h"
#include "content/SettingsScreen.h"
#include "core/DebugConsoleManager.h"
#include "platform/AudioDevice.h"
#include "platform/Cameras.h"
#include "platform/ColorGrading.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/Rigidbody.h"
#include "platform/UiElements.h"
#include "progression/UnlockPoint.h"

namespace app {

namespace {

using Game::Script::UnlockPoints::UnlockPoint;

constexpr double kDefaultFrameRate = 60.0;
// A stall (a dragged window, a breakpoint) must not throw the game forward in one step.
constexpr double kLongestStep = 0.1;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

glm::vec2 Point(int x, int y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

// The player's master volume reaches the mixer every frame, before the sources do. Only that: the music and
// sound switches are the feedback dispatcher's to follow (music off ends the sea music, while a battle's
// music plays on until the battle fades it).
void FollowAudioSettings(platform::Engine& engine, DesktopAudio& audio) {
    const auto& master = engine.assets().Var<float>(content::kMasterVolumeVariable, 1.0f);
    engine.AddFrameHook(platform::FramePhase::Draw,
                        [&audio, &master] { audio.SetMasterVolume(master.value()); });
}

}  // namespace

DesktopRun::DesktopRun(DesktopOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {
    actions_.reserve(16);
}

DesktopRun::~DesktopRun() {
    // The engine first: its scene ends (and saves) while the devices it talks to still exist.
    haptics_ = nullptr;
    engine_.reset();
}

int DesktopRun::Open() {
    if (options_.screenshot) {
        if (const std::string problem = Screenshot::CheckTarget(*options_.screenshot); !problem.empty()) {
            err_ << "isleforge: cannot write the screenshot to " << options_.screenshot->string() << ": "
                 << problem << "\n";
            return 1;
        }
    }

    opening_ = Clock::now();
    std::string error;
    // SDL would turn only INT and TERM into a quit event; StopSignals handles all four alike.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    window_ = Window::Open(options_.window, error);
    if (!window_) {
        err_ << "isleforge: " << error << "\nisleforge: run with --headless to play without a window\n";
        return 1;
    }
    renderer_ = Renderer::Create(error);
    if (!renderer_) {
        err_ << "isleforge: cannot draw on this display: " << error << "\n";
        return 1;
    }
    std::string warning;
    ui_ = UiDrawer::Create(*window_, options_.font, warning);
    if (!ui_) {
        err_ << "isleforge: cannot start the UI on this window\n";
        return 1;
    }
    if (!warning.empty()) err_ << "isleforge: " << warning << "\n";

    audio_ = DesktopAudio::Open(error);
    if (!audio_) {
        // Playing on without sound is fine: the sources still run on the null device.
        err_ << "isleforge: no sound device (" << error << "); the game plays on silent\n";
        silence_ = std::make_unique<platform::NullAudioDevice>();
    }
    opened_ = true;
    return 0;
}

int DesktopRun::Run(platform::Services services, const Prepare& prepare) {
    if (!opened_) {
        if (const int code = Open(); code != 0) return code;
    }
    const Clock::time_point opening = opening_;
    std::string error;
    platform::AudioDevice* device =
        audio_ ? static_cast<platform::AudioDevice*>(audio_.get()) : silence_.get();

    quit_ = false;
    if (reloadRequested_ && assetWatch_) assetWatch_->Reloaded(Seconds(Clock::now() - opening));
    reloadRequested_ = false;
    if (!assetWatch_) {
        std::error_code code;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
        if (!code) assetWatch_ = std::make_unique<AssetWatch>(content::AssetsDir(), program);
    }
    engine_ = std::make_unique<platform::Engine>(std::move(services));
    platform::Engine& engine = *engine_;
    haptics_ = dynamic_cast<DesktopHaptics*>(&engine.haptics());
    if (audio_) FollowAudioSettings(engine, *audio_);
    platform::ConnectAudioDevice(engine, *device);
    engine.AddFrameHook(platform::FramePhase::Input, [this] { RunActions(); });
    engine.AddFrameHook(platform::FramePhase::Draw, [this] { drawList_.Collect(*engine_); });
    if (const int code = prepare(engine); code != 0) return code;
    // The sounds come in while the first frames run; each set waits to be played until it is in.
    sounds_ = BackgroundSounds::Start(engine, SoundRenderer::kDefaultFont, err_);
    if (sounds_ && options_.replay != nullptr) sounds_->FollowRecording();
    engine.AddFrameHook(platform::FramePhase::Input, [this] {
        if (sounds_) sounds_->HandIn();
    });
    // The scene's start-up is shown before its first frame runs.
    drawList_.Collect(engine);

    Clock::time_point previous = Clock::now();
    Clock::time_point deadline = previous;
    bool first = true;
    double stepCarry = 0.0;  // what the exact steps have rounded away from the wall clock
    while (!quit_) {
        const Clock::time_point start = Clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            HandleEvent(event);
        if (quit_) break;
        UpdateKeys();
        if (assetWatch_) assetWatch_->Poll(Seconds(start - opening));

        // Exact steps (whole microseconds, or the frame period while a step is close to it), so a
        // recording of the window holds them in a few bytes and a headless replay takes the same.
        const int frameRate = engine.device().targetFrameRate();
        const double step = first ? 1.0 / kDefaultFrameRate
                                  : recording::QuantizedStep(
                                        std::clamp(Seconds(start - previous), 0.0, kLongestStep),
                                        1.0 / (frameRate > 0 ? frameRate : kDefaultFrameRate), stepCarry);
        previous = start;
        const bool stopped = menuOpen_ || ((minimised_ || !focused_) && !engine.device().runInBackground());
        if (audio_) audio_->SetPaused(stopped);
        if (!stopped) {
            // The automatic player's thumb rests low in the middle of the window.
            const glm::vec2 points = window_->size();
            if (options_.autoplay) engine.input().SetScriptedPressPoint({points.x * 0.5f, points.y * 0.78f});
            const std::optional<double> replayed = options_.replay != nullptr
                                                       ? options_.replay->BeforeFrame(engine)
                                                       : std::optional<double>(step);
            if (!replayed) break;
            engine.Tick(*replayed);
            if (Recorder* recorder = Recorder::Active()) recorder->AfterFrame(engine);
            if (options_.replay != nullptr && !options_.replay->AfterFrame(engine)) quit_ = true;
            layout_.Clear();
        }

        window_->SetSwapInterval(engine.device().vSyncCount() > 0 ? 1 : 0);
        if (!minimised_) {
            DrawFrame(Seconds(start - opening));
            window_->Swap();
            const double milliseconds = Seconds(Clock::now() - start) * 1000.0;
            stats_.Add(milliseconds);
            // The fight is the heaviest picture the game draws: its frames get figures of their own.
            if (BattleManager::Instance != nullptr && BattleManager::Instance->EnemyIsland != nullptr) {
                battleStats_.Add(milliseconds);
                if (engine.assets().Var<bool>(content::kBattleCloudsShownVariable, false).value())
                    cloudStats_.Add(milliseconds);
            }
            if (first) {
                if (options_.stats) {
                    char line[96];
                    std::snprintf(line, sizeof line, "first frame: %.3f s after the window was opened",
                                  Seconds(Clock::now() - opening));
                    out_ << line << "\n";
                }
                first = false;
            }
        }
        if (options_.seconds && engine.time().time >= *options_.seconds - platform::kTimeEpsilon) break;
        // After the frame, so even a signal that came during start-up ends a game that ran.
        if (StopSignals::Received() != 0) break;

        // Frame pacing at the game's rate; the deadline advances by whole frames so the average
        // holds even when single sleeps overshoot.
        const int rate = engine.device().targetFrameRate();
        const double period = 1.0 / (rate > 0 ? rate : kDefaultFrameRate);
        const auto periodTicks =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
        deadline += periodTicks;
        const Clock::time_point now = Clock::now();
        if (deadline < now - periodTicks) deadline = now;  // fell behind: start afresh
        std::this_thread::sleep_until(deadline);
    }

    int code = 0;
    if (options_.screenshot) {
        // The state as the run left it, drawn once more and read back before it is shown.
        DrawFrame(Seconds(Clock::now() - opening));
        const glm::ivec2 size = window_->drawableSize();
        const std::vector<std::uint8_t> pixels = Renderer::ReadPixels(size);
        if (!Screenshot::WritePng(*options_.screenshot, size, pixels, error)) {
            err_ << "isleforge: cannot write the screenshot: " << error << "\n";
            code = 1;
        }
    }
    if (options_.stats) {
        const FrameStats::Summary summary = stats_.Summarize();
        char line[160];
        std::snprintf(line, sizeof line, "%zu frames in %.1f s of game time", summary.frames,
                      engine.time().time);
        out_ << line << "\n" << FrameStats::Describe(summary) << "\n";
        if (battleStats_.count() > 0)
            out_ << "on an enemy island: " << FrameStats::Describe(battleStats_.Summarize()) << "\n";
        if (cloudStats_.count() > 0)
            out_ << "of those under the clouds: " << FrameStats::Describe(cloudStats_.Summarize()) << "\n";
        if (sounds_) {
            char sounds[96];
            std::snprintf(sounds, sizeof sounds,
                          sounds_->done() ? "sounds: rendered in the background in %.1f s"
                                          : "sounds: still rendering after %.1f s",
                          sounds_->done() ? sounds_->seconds() : Seconds(Clock::now() - opening));
            out_ << sounds << "\n";
        }
    }
    if (reloadRequested_) reloadScene_ = engine.activeScene();
    // The scene ends here: the bootstrap saves.
    haptics_ = nullptr;
    engine_.reset();
    return code;
}

void DesktopRun::DrawArrowToOpenPoint(platform::Engine& engine, const CameraView& view, double realSeconds) {
    // Once the player has walked away from the pad that takes its gold, nothing on screen says
    // where it is: an arrow at the edge does, towards the nearest open one.
    const UnlockPoint* nearest = nullptr;
    float best = 0.0f;
    for (const UnlockPoint* point : engine.FindObjectsOfType<UnlockPoint>()) {
        if (!point->gameObject().activeInHierarchy() || point->canvas == nullptr || !point->canvas->visible())
            continue;
        const float distance = glm::length(point->transform().position() - view.position());
        if (nearest == nullptr || distance < best) {
            nearest = point;
            best = distance;
        }
    }
    if (nearest == nullptr) return;
    // In from the edges of the window, so it never floats in the middle of the island pointing at
    // whatever stands there. Where that would put it on a panel along the top (the gold counter),
    // it moves along the edge to the panel's side that it points towards.
    constexpr float kMargin = 56.0f;
    const glm::vec2 window = view.viewport();
    auto arrow = view.EdgeArrowTowards(nearest->transform().position(), glm::vec2(kMargin),
                                       window - glm::vec2(kMargin));
    if (!arrow) return;
    for (const UiItem& item : layout_.items()) {
        if (item.worldSpace || item.image == nullptr || item.rect.center().y >= window.y * 0.25f) continue;
        const glm::vec2 low = item.rect.min - glm::vec2(kMargin);
        const glm::vec2 high = item.rect.max() + glm::vec2(kMargin);
        if (arrow->tip.x < low.x || arrow->tip.x > high.x || arrow->tip.y > high.y) continue;
        arrow->tip.x = arrow->direction.x < 0.0f ? low.x : high.x;
    }
    // An open panel (the upgrades) has the player's eyes: no arrow across it.
    for (const UiItem& item : layout_.items()) {
        if (!item.worldSpace && item.image != nullptr && item.rect.Contains(arrow->tip)) return;
    }
    UiDrawer::DrawEdgeArrow(arrow->tip, arrow->direction, realSeconds);
}

void DesktopRun::DrawSaveNotice(platform::Engine& engine, double realSeconds) {
    // A damaged save that was kept aside and mended is told on stderr and in the debug console;
    // a player sees neither, only gold or stations gone. Say it on screen for a while too.
    constexpr double kNoticeSeconds = 12.0;
    constexpr std::size_t kLongestShown = 180;
    const auto* messages = engine.assets().Find<std::vector<std::string>>(content::kDebugConsoleAsset);
    if (messages == nullptr) return;
    if (messages->size() < saveMessagesSeen_) saveMessagesSeen_ = 0;  // a new list
    if (messages->size() > saveMessagesSeen_) {
        // The first of the new lines says what happened (a damaged part kept aside); the ones
        // after it say what was mended.
        const std::string& first = (*messages)[saveMessagesSeen_];
        const std::size_t more = messages->size() - saveMessagesSeen_ - 1;
        saveMessagesSeen_ = messages->size();
        saveNotice_ = "Save: ";
        saveNotice_.append(first, 0, std::min(first.size(), kLongestShown));
        if (first.size() > kLongestShown) saveNotice_ += "...";
        saveNotice_ += more > 0
                           ? "  (" + std::to_string(more) + " more in the debug console: six taps top left)"
                           : "  (the debug console has it too: six taps top left)";
        saveNoticeUntil_ = realSeconds + kNoticeSeconds;
    }
    if (realSeconds < saveNoticeUntil_)
        ui_->DrawBanner(saveNotice_, false, SaveWarning(engine).empty() ? 0 : 1);
}

void DesktopRun::DrawFrame(double realSeconds) {
    platform::Engine& engine = *engine_;
    platform::CameraPose pose = CameraView::Overview();
    if (const platform::Cameras* cameras = engine.FindSystem<platform::Cameras>()) {
        sawView_ = sawView_ || cameras->liveCamera() != nullptr;
        if (sawView_) pose = cameras->main();
    }
    const glm::ivec2 drawable = window_->drawableSize();
    const glm::vec2 points = window_->size();
    Renderer::Grading grading;
    if (const platform::ColorGrading* effect = engine.FindObjectOfType<platform::ColorGrading>();
        effect != nullptr && effect->isActiveAndEnabled()) {
        grading = {effect->lookupTable, effect->weight()};
    }
    // Labels keep clear of the player where it is drawn.
    const OwnerController* player = engine.FindObjectOfType<OwnerController>();
    glm::vec3 playerAt(0.0f);
    if (player != nullptr) {
        const auto* body = player->GetComponent<platform::Rigidbody>();
        playerAt = body != nullptr ? body->interpolatedPosition() : player->transform().position();
    }
    layout_.Build(engine, CameraView(pose, points), points, player ? &player->gameObject() : nullptr,
                  playerAt);
    // The scene is left out where the UI hides it (the clouds closing from both sides).
    UiDrawer::CollectCover(layout_, platform::Materials::In(engine.assets()), cover_);
    const SceneCover::Columns open = cover_.OpenColumns(points, drawable);
    renderer_->Draw(drawList_, CameraView(pose, glm::vec2(drawable)), drawable, realSeconds, grading,
                    {open.begin, open.end});
    ui_->BeginFrame();
    ui_->DrawLayout(layout_, platform::Materials::In(engine.assets()), focusedInput_.get(), pressed_.get(),
                    mouse_, realSeconds);
    ui_->DrawCornerButton(kCornerButton);
    DrawArrowToOpenPoint(engine, CameraView(pose, points), realSeconds);
    // The battle map takes the screen: a stick held under it (the automatic player's, still
    // steering as the map opens) is not drawn over its panels.
    const platform::GameObject* map = engine.Find(content::kBattleMap);
    const auto* mapFade = map != nullptr ? map->GetComponent<platform::FadeGroup>() : nullptr;
    if (mapFade == nullptr || mapFade->alpha <= 0.01f) ui_->DrawJoystick(engine.input());
    // Stays up until a save succeeds again: the player must not quit thinking the island is safe.
    const std::string_view warning = SaveWarning(engine);
    if (!warning.empty()) ui_->DrawBanner(warning);
    DrawSaveNotice(engine, realSeconds);
    if (assetWatch_ && !assetWatch_->message().empty()) {
        const int row = (warning.empty() ? 0 : 1) + (realSeconds < saveNoticeUntil_ ? 1 : 0);
        ui_->DrawBanner(assetWatch_->message(), assetWatch_->state() == AssetWatch::State::Bad, row);
    }

    DebugConsoleManager* manager = engine.FindObjectOfType<DebugConsoleManager>();
    platform::GameObject* overlay = manager ? manager->canvas : nullptr;
    const bool overlayShown = overlay != nullptr && overlay->activeInHierarchy();
    bool reload = false;
    if ((overlayShown || appConsole_) &&
        !DebugConsole::Draw(engine, stats_, &reload, options_.replay == nullptr)) {
        appConsole_ = false;
        if (overlayShown) {
            const platform::Handle<platform::GameObject> target(overlay);
            Later([target] {
                if (target) target->SetActive(false);
            });
        }
    }

    if (reload) RequestReload();
    // The settings opened from the menu stand in for it, over the paused game, until closed. A
    // replay's settings are the recording's: its menu stays, and does not open them.
    if (menuOpen_ && (options_.replay != nullptr || content::ShownSettings(engine) == nullptr)) {
        ui_->Dim(0.45f);
        switch (PauseMenu::Draw()) {
            case PauseMenu::Choice::Resume:
                menuOpen_ = false;
                break;
            case PauseMenu::Choice::Settings:
                if (options_.replay == nullptr) ui_actions::OpenSettings(engine);
                break;
            case PauseMenu::Choice::Quit:
                quit_ = true;
                break;
            case PauseMenu::Choice::None:
                break;
        }
    }
    ui_->EndFrame();
}

// A bad check keeps the game on the data it has: the banner already says why.
void DesktopRun::RequestReload() {
    if (assetWatch_) {
        assetWatch_->CheckNow();
        if (assetWatch_->state() == AssetWatch::State::Bad) return;
    }
    reloadRequested_ = true;
    quit_ = true;
}

void DesktopRun::RunActions() {
    // Swapped out first: an action may queue another, which then waits for the next frame.
    std::vector<std::function<void()>> due;
    due.swap(actions_);
    for (auto& action : due)
        action();
    due.clear();
    if (actions_.empty()) actions_.swap(due);  // keep the storage
}

void DesktopRun::HandleEvent(const SDL_Event& event) {
    ui_->ProcessEvent(event);
    if (haptics_ != nullptr) haptics_->HandleEvent(event);  // game controllers plugged in or out
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    ReleasePointer();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    break;
                default:
                    break;
            }
            UpdatePause();
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_ESCAPE && !event.key.repeat) {
                content::SettingsScreen* settings = content::ShownSettings(*engine_);
                if (settings != nullptr && options_.replay == nullptr) {
                    const platform::Handle<content::SettingsScreen> target(settings);
                    Act([target] {
                        if (target) ui_actions::CloseSettings(*target);
                    });
                } else {
                    menuOpen_ = !menuOpen_;
                }
                ReleasePointer();
            } else if (key == SDLK_F5 && !event.key.repeat) {
                RequestReload();
            } else if (key == SDLK_F11 && !event.key.repeat) {
                window_->ToggleFullscreen();
            } else if (event.key.keysym.scancode == SDL_SCANCODE_GRAVE && !event.key.repeat &&
                       !focusedInput_) {
                ToggleConsole();
            } else if (platform::TextInput* input = focusedInput_.get()) {
                const platform::Handle<platform::TextInput> target(input);
                if (key == SDLK_BACKSPACE) {
                    Later([target] {
                        if (target) ui_actions::Backspace(*target);
                    });
                } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                    Focus(nullptr);
                }
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (platform::TextInput* input = focusedInput_.get()) {
                const platform::Handle<platform::TextInput> target(input);
                std::string typed(event.text.text);
                Later([target, typed = std::move(typed)] {
                    if (target) ui_actions::Type(*target, typed);
                });
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            mouse_ = Point(event.button.x, event.button.y);
            if (event.button.button == SDL_BUTTON_LEFT) PointerDown(mouse_);
            break;
        case SDL_MOUSEBUTTONUP:
            mouse_ = Point(event.button.x, event.button.y);
            if (event.button.button == SDL_BUTTON_LEFT) PointerUp(mouse_);
            break;
        case SDL_MOUSEMOTION: {
            const glm::vec2 was = mouse_;
            mouse_ = Point(event.motion.x, event.motion.y);
            if (gamePointer_) engine_->input().PointerMove(mouse_);
            if (const platform::Handle<platform::Slider> slider = draggedSlider_; slider) {
                const float along = UiDrawer::SliderFractionAt(draggedSliderRect_, mouse_.x);
                Act([slider, along] {
                    if (slider) ui_actions::Slide(*slider, along);
                });
            }
            // Dragging a list moves it with the pointer.
            if (const platform::Handle<platform::ScrollArea> area = scrollDrag_; area) {
                const float units = (was.y - mouse_.y) / scrollDragScale_;
                Later([area, units] {
                    if (area) area->ScrollBy(units);
                });
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            // A replay's lists scroll as the recording's did, not by the wheel.
            if (menuOpen_ || ui_->wantsMouse() || options_.replay != nullptr) break;
            if (platform::ScrollArea* found = ScrollAreaAt(mouse_)) {
                const platform::Handle<platform::ScrollArea> area(found);
                const float notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                          ? -static_cast<float>(event.wheel.y)
                                          : static_cast<float>(event.wheel.y);
                // The wheel turned away from the player shows what lies further up.
                const float units = -notches * found->wheelStep;
                Later([area, units] {
                    if (area) area->ScrollBy(units);
                });
            }
            break;
        default:
            break;
    }
}

void DesktopRun::Act(std::function<void()> action) {
    if (menuOpen_) {
        const ui_actions::BetweenFrames between;  // a recording replays it before the next frame
        action();
    } else {
        Later(std::move(action));
    }
}

void DesktopRun::PointerDown(glm::vec2 point) {
    // Over the pause menu only the settings it opened take touches; a replay takes none.
    const bool settingsOverMenu = menuOpen_ && content::ShownSettings(*engine_) != nullptr;
    if ((menuOpen_ && !settingsOverMenu) || ui_->wantsMouse() || options_.replay != nullptr) return;
    if (kCornerButton.Contains(point)) {
        uiPointer_ = true;
        if (DebugConsoleManager* manager = engine_->FindObjectOfType<DebugConsoleManager>()) {
            const platform::Handle<DebugConsoleManager> target(manager);
            Later([target] {
                if (target) target->OnButtonClick();
            });
        }
        return;
    }
    if (const UiItem* hit = layout_.HitTest(point)) {
        uiPointer_ = true;
        if (hit->button && hit->button->IsClickable())
            pressed_ = platform::Handle<platform::Button>(hit->button);
        if (hit->toggle && hit->toggle->IsClickable())
            pressedToggle_ = platform::Handle<platform::Toggle>(hit->toggle);
        if (hit->slider && hit->slider->IsDraggable()) {
            // A press on the bar puts the value there; holding on, it follows the pointer.
            draggedSlider_ = platform::Handle<platform::Slider>(hit->slider);
            draggedSliderRect_ = hit->rect;
            const platform::Handle<platform::Slider> slider = draggedSlider_;
            const float along = UiDrawer::SliderFractionAt(hit->rect, point.x);
            Act([slider, along] {
                if (slider) ui_actions::Slide(*slider, along);
            });
        }
        if (!pressed_ && !pressedToggle_ && !draggedSlider_ && hit->input == nullptr) {
            scrollDrag_ = platform::Handle<platform::ScrollArea>(ScrollAreaAt(point));
            scrollDragScale_ = std::max(hit->scale, 1e-3f);
        }
        Focus(hit->input && hit->input->IsClickable() ? hit->input : nullptr);
        return;
    }
    Focus(nullptr);
    if (options_.autoplay || menuOpen_) return;
    gamePointer_ = true;
    engine_->input().PointerDown(point);
}

platform::ScrollArea* DesktopRun::ScrollAreaAt(glm::vec2 point) const {
    const UiItem* hit = layout_.HitTest(point);
    for (const platform::Transform* t = hit ? &hit->object->transform() : nullptr; t; t = t->parent()) {
        auto* area = t->gameObject().GetComponent<platform::ScrollArea>();
        if (area != nullptr && area->IsScrollable()) return area;
    }
    return nullptr;
}

void DesktopRun::PointerUp(glm::vec2 point) {
    scrollDrag_.reset();
    if (gamePointer_) engine_->input().PointerUp();
    gamePointer_ = false;
    uiPointer_ = false;
    draggedSlider_.reset();
    platform::Button* pressed = pressed_.get();
    pressed_.reset();
    platform::Toggle* toggle = pressedToggle_.get();
    pressedToggle_.reset();
    // A click is a press and a release on the same button or switch.
    const UiItem* hit = layout_.HitTest(point);
    if (hit == nullptr) return;
    if (pressed != nullptr && hit->button == pressed) {
        const platform::Handle<platform::Button> target(pressed);
        Act([target] {
            if (target) ui_actions::Click(*target);
        });
    }
    if (toggle != nullptr && hit->toggle == toggle) {
        const platform::Handle<platform::Toggle> target(toggle);
        Act([target] {
            if (target) ui_actions::Flip(*target);
        });
    }
}

void DesktopRun::ReleasePointer() {
    scrollDrag_.reset();
    draggedSlider_.reset();
    pressedToggle_.reset();
    if (gamePointer_) engine_->input().PointerUp();
    gamePointer_ = false;
    uiPointer_ = false;
    pressed_.reset();
}

void DesktopRun::Focus(platform::TextInput* input) {
    platform::TextInput* current = focusedInput_.get();
    if (current == input) return;
    if (current != nullptr) {
        const platform::Handle<platform::TextInput> target(current);
        Later([target] {
            if (target) ui_actions::EndEdit(*target);
        });
    }
    focusedInput_ = platform::Handle<platform::TextInput>(input);
    if (input != nullptr) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void DesktopRun::UpdatePause() {
    // A replay's pauses come from its recording.
    if (!engine_ || options_.replay != nullptr) return;
    if (Recorder* recorder = Recorder::Active()) recorder->Pause(minimised_ || !focused_);
    engine_->device().NotifyPause(minimised_ || !focused_);
}

void DesktopRun::UpdateKeys() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const bool free = !options_.autoplay && options_.replay == nullptr && !menuOpen_ && !focusedInput_ &&
                      !ui_->wantsKeyboard();
    const auto held = [&](SDL_Scancode a, SDL_Scancode b) { return free && (keys[a] || keys[b]); };
    engine_->input().SetKeys(held(SDL_SCANCODE_W, SDL_SCANCODE_UP), held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN),
                             held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT),
                             held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT));
}

void DesktopRun::ToggleConsole() {
    DebugConsoleManager* manager = engine_->FindObjectOfType<DebugConsoleManager>();
    // A replay shows the window's own console, which touches no object of the scene.
    if (manager == nullptr || manager->canvas == nullptr || options_.replay != nullptr) {
        appConsole_ = !appConsole_;
        return;
    }
    const platform::Handle<platform::GameObject> overlay(manager->canvas);
    Later([overlay] {
        if (overlay) overlay->SetActive(!overlay->activeSelf());
    });
}

}  // namespace app
