// The calculator registry: hands out one calculator per type, created on first request and owned until cleared.
#pragma once

#include <cstdint>
#include <map>

class CommonCalculator;

enum CalculatorType : int8_t { kCommonCalculator = 0, kOptionsCalculator = 1, kArbitrageCalculator = 2 };

// Makes the calculator of one type; null when it cannot be made.
using CalculatorFactory = CommonCalculator* (*)();

class CalcCenter {
  public:
    static CalcCenter* Instance();
    static void FreeInstance();

    // The calculator of the type, or null for a type that names none.
    CommonCalculator* GetCalculator(int8_t type);
    // Deletes every calculator; a later request creates a new one.
    void Clear();

    // The option calculator lives above this folder; its folder registers how to make it.
    static void SetFactory(int8_t type, CalculatorFactory factory);

    ~CalcCenter();

  private:
    CalcCenter() = default;
    std::map<int32_t, CommonCalculator*> calculators_;
};
