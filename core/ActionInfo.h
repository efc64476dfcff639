#pragma once

// One action of a group: where the nozzle tip goes, how the nozzle stands, and how long the
// move takes. All whole numbers.
struct ActionInfo {
    int duration = 1000; // ms
    int xValue = 0;      // mm
    int yValue = 0;
    int zValue = 0;
    int nozzleValue = 0; // degrees, -90 to 90
    int suck = 0;        // 0 or 1

    bool operator==(const ActionInfo &o) const {
        return duration == o.duration && xValue == o.xValue && yValue == o.yValue &&
               zValue == o.zValue && nozzleValue == o.nozzleValue && suck == o.suck;
    }
    bool operator!=(const ActionInfo &o) const { return !(*this == o); }
};
