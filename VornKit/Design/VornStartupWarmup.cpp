#include "VornKit/Design/VornStartupWarmup.h"

#include "VornKit/Design/VornTypography.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

VornFontConfigWarmup::VornFontConfigWarmup() : m_thread([] { FcInit(); }) {}

VornFontConfigWarmup::~VornFontConfigWarmup() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

VornApplicationWarmup::VornApplicationWarmup(VornFontConfigWarmup& fontConfig)
    : m_fonts([configuring = std::move(fontConfig.m_thread)]() mutable {
          if (configuring.joinable()) {
              configuring.join();
          }
          // The font list and the fallbacks of the interface's family are kept for every thread;
          // the font engines themselves are per thread, so this one's are not reused.
          QFontDatabase::families();
          QFontMetricsF(vornFont(VornTextStyle::body)).height();
      }),
      m_imageFormats([] {
          // Bytes no reader claims by name: asking for their format loads every plugin.
          QByteArray bytes("warm-up");
          QBuffer buffer(&bytes);
          buffer.open(QIODevice::ReadOnly);
          QImageReader(&buffer).format();
      }) {}

VornApplicationWarmup::~VornApplicationWarmup() {
    waitForFonts();
    if (m_imageFormats.joinable()) {
        m_imageFormats.join();
    }
}

void VornApplicationWarmup::waitForFonts() {
    if (m_fonts.joinable()) {
        m_fonts.join();
    }
}
