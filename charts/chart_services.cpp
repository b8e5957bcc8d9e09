// The registered services of the chart views.
#include "charts/chart_services.h"

namespace {
ChartServices* Services = nullptr;
ContractPicker* Picker = nullptr;
}  // namespace

ChartServices* GetChartServices() {
    return Services;
}

void SetChartServices(ChartServices* services) {
    Services = services;
}

ContractPicker* GetContractPicker() {
    return Picker;
}

void SetContractPicker(ContractPicker* picker) {
    Picker = picker;
}
