// A recording given to --replay: whatever its bytes, reading it ends in a clear verdict (sound,
// or the offset and reason of its first problem), and a file found sound reads through to its
// end mark or to where it stops (between records, or cut inside one), frame by frame, with every
// name it refers to defined.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Recording.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string problem = app::recording::Check("input.rec", bytes);
    if (!problem.empty()) {
        if (problem.rfind("input.rec", 0) != 0) Fail("a problem that does not name the file");
        return 0;
    }
    app::recording::Reader reader("input.rec", bytes);
    app::recording::Header header;
    if (!reader.ReadHeader(header)) Fail("a sound file whose header does not read");
    for (;;) {
        switch (reader.Next()) {
            case app::recording::Reader::Event::Error:
                Fail("a sound file that does not read through");
            case app::recording::Reader::Event::End:
                return 0;
            case app::recording::Reader::Event::Eof:
                // A file cut inside a record stops at that record's start, within the file.
                if (!reader.cut().empty() && reader.cutOffset() >= bytes.size())
                    Fail("a cut placed beyond the file");
                if (reader.Next() != app::recording::Reader::Event::Eof) Fail("a record after the cut");
                return 0;
            case app::recording::Reader::Event::Check:
                for (const auto& part : reader.checkpoint().parts)
                    reader.Name(part.part);
                break;
            case app::recording::Reader::Event::Frame:
            case app::recording::Reader::Event::Pause:
            case app::recording::Reader::Event::ConsoleBattle:
                break;
            case app::recording::Reader::Event::BetweenFrames:
                if (reader.betweenFrames().kind == app::recording::UiAction::Kind::Slide &&
                    !(reader.betweenFrames().fraction >= 0.0f && reader.betweenFrames().fraction <= 1.0f))
                    Fail("a slider's drag outside its bar");
                break;
        }
    }
}
