#pragma once
// Work the first window would otherwise wait for, done on threads of their own while the
// application starts: reading the font configuration and the font list, which the first text
// needs, and loading the image format plugins, which the first icon read from a file probes one
// by one.

#include <thread>

// Reads the font configuration; needs no application object, so it can start first of all.
class VornFontConfigWarmup {
public:
    VornFontConfigWarmup();
    ~VornFontConfigWarmup();
    VornFontConfigWarmup(const VornFontConfigWarmup&) = delete;
    VornFontConfigWarmup& operator=(const VornFontConfigWarmup&) = delete;

private:
    friend class VornApplicationWarmup;
    std::thread m_thread;
};

// The part that needs the QGuiApplication: made after it and gone before it.
class VornApplicationWarmup {
public:
    explicit VornApplicationWarmup(VornFontConfigWarmup& fontConfig);
    ~VornApplicationWarmup();
    VornApplicationWarmup(const VornApplicationWarmup&) = delete;
    VornApplicationWarmup& operator=(const VornApplicationWarmup&) = delete;

    // Waits until the fonts are ready, so the first text does not do that work a second time.
    void waitForFonts();

private:
    std::thread m_fonts;
    std::thread m_imageFormats;
};
