// The calculator registry.
#include "core/calc_center.h"

#include <new>

#include "core/common_calculator.h"

namespace {

// Keeps one registry object, created on first use, that maps type numbers to the calculators it
// owns. A request looks in the map first and calls the type's factory only when nothing is stored
// there.
CalcCenter* gInstance = nullptr;

CommonCalculator* MakeCommon() {
    return new (std::nothrow) CommonCalculator;
}
CommonCalculator* MakeArbitrage() {
    return new (std::nothrow) ArbitrageCalculator;
}

CalculatorFactory gFactories[3] = {MakeCommon, nullptr, MakeArbitrage};

}  // namespace

CalcCenter* CalcCenter::Instance() {
    if (!gInstance) gInstance = new CalcCenter;
    return gInstance;
}

void CalcCenter::FreeInstance() {
    delete gInstance;
    gInstance = nullptr;
}

// A calculator already made stays in use until Clear; the new factory serves only later creations.
void CalcCenter::SetFactory(int8_t type, CalculatorFactory factory) {
    if (type >= 0 && type < 3) gFactories[type] = factory;
}

CommonCalculator* CalcCenter::GetCalculator(int8_t type) {
    int32_t key = type;
    auto it = calculators_.find(key);
    if (it != calculators_.end()) return it->second;
    if (key < 0 || key >= 3 || !gFactories[key]) return nullptr;
    CommonCalculator* made = gFactories[key]();
    // A failed creation is not stored, so the next request tries again.
    if (made) calculators_[key] = made;
    return made;
}

void CalcCenter::Clear() {
    for (auto& entry : calculators_) delete entry.second;
    calculators_.clear();
}

CalcCenter::~CalcCenter() {
    Clear();
}
