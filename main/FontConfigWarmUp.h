#pragma once

#include <thread>

// Reads the system's font configuration on a second thread while the interface thread goes on
// to create the application object. The first widget needs that configuration, and reading it
// (dozens of XML files) is a good part of the start; it is read once per process, by whichever
// thread comes first. Does nothing where fonts are not configured through fontconfig.
class FontConfigWarmUp final {
public:
    FontConfigWarmUp(); // starts reading
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Waits until the configuration is read. Call before the first widget: fontconfig would
    // otherwise read it a second time on the interface thread, and drop one of the two.
    void wait();

private:
    std::thread m_thread;
};
