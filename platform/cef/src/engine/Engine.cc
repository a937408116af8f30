// The process-wide engine slot.
#include "src/engine/Engine.h"

namespace cefimpl {
namespace {

// One engine sits in a function-local static: CurrentEngine fills it from MakeQtEngine when empty,
// InstallEngine replaces and destroys the previous one, InstalledEngine only looks.
std::unique_ptr<Engine>& Slot() {
  static std::unique_ptr<Engine> engine;
  return engine;
}

}  // namespace

Engine& CurrentEngine() {
  auto& engine = Slot();
  if (!engine) engine = MakeQtEngine();
  return *engine;
}

void InstallEngine(std::unique_ptr<Engine> engine) { Slot() = std::move(engine); }

Engine* InstalledEngine() { return Slot().get(); }

}  // namespace cefimpl
