/*
 * Starts FcInit on a thread where fontconfig is built in; wait() and the destructor join it.
 */
#include "FontConfigWarmUp.h"

#ifdef KESTRO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontConfigWarmUp::FontConfigWarmUp() {
#ifdef KESTRO_HAVE_FONTCONFIG
    m_thread = std::thread([] { FcInit(); });
#endif
}

FontConfigWarmUp::~FontConfigWarmUp() {
    wait();
}

void FontConfigWarmUp::wait() {
    if (m_thread.joinable()) m_thread.join();
}
