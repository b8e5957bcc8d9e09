// An ordered list of steps with one slot per stage: areas fill their stages when the frame is built, in any order,
// and a run goes through the stages in their fixed order. Filling allocates; running does not.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>

template <typename Stage, size_t Count, typename... Args>
class StepList {
  public:
    using Step = std::function<void(Args...)>;

    StepList() = default;
    // A fixed list, each stage with its step.
    StepList(std::initializer_list<std::pair<Stage, Step>> steps) {
        for (const auto& [stage, step] : steps) Add(stage, step);
    }
    // False when the stage already holds a step (one area owns each stage).
    bool Add(Stage stage, Step step) {
        auto& slot = steps_[static_cast<size_t>(stage)];
        if (slot || !step) return false;
        slot = std::move(step);
        return true;
    }
    void Remove(Stage stage) { steps_[static_cast<size_t>(stage)] = nullptr; }
    bool Has(Stage stage) const { return static_cast<bool>(steps_[static_cast<size_t>(stage)]); }
    // Runs the one stage when it is filled.
    void Run(Stage stage, Args... args) const {
        const auto& slot = steps_[static_cast<size_t>(stage)];
        if (slot) slot(args...);
    }
    void RunAll(Args... args) const {
        for (const auto& slot : steps_)
            if (slot) slot(args...);
    }

  private:
    std::array<Step, Count> steps_;
};
