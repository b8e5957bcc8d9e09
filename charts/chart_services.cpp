// The registered services of the chart views.
#include "charts/chart_services.h"

namespace {
ChartServices* Services = nullptr;
ContractPicker* Picker = nullptr;
AlarmEditor* Alarms = nullptr;
DatePicker* Dates = nullptr;
DisplayOptionsDialog* Options = nullptr;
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

AlarmEditor* GetAlarmEditor() {
    return Alarms;
}

void SetAlarmEditor(AlarmEditor* editor) {
    Alarms = editor;
}

DatePicker* GetDatePicker() {
    return Dates;
}

void SetDatePicker(DatePicker* picker) {
    Dates = picker;
}

DisplayOptionsDialog* GetDisplayOptionsDialog() {
    return Options;
}

void SetDisplayOptionsDialog(DisplayOptionsDialog* dialog) {
    Options = dialog;
}
