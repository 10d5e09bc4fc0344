#pragma once
// Text recognition (tesseract) and image comparison (OpenCV) for the suite's apps.

#include "VornKit/Vision/VornRGBAImage.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

/// A rectangle normalised to an image (0 to 1), origin at the lower left.
struct VornNormalizedRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const VornNormalizedRect&) const = default;
};

/// One recognised line of text.
struct VornOCRLine {
    std::string text;
    VornNormalizedRect boundingBox;
    float confidence = 0; // 0 to 1

    bool operator==(const VornOCRLine&) const = default;
};

struct VornOCRResult {
    std::vector<VornOCRLine> lines; // in the recogniser's order

    /// The lines' texts joined with single line feeds.
    std::string fullText() const;

    bool operator==(const VornOCRResult&) const = default;
};

/// A failure of one of the vision services, with a domain and code like the suite's other errors.
class VornVisionError : public std::runtime_error {
public:
    VornVisionError(std::string domain, int code, const std::string& description)
        : std::runtime_error(description), m_domain(std::move(domain)), m_code(code) {}
    const std::string& domain() const { return m_domain; }
    int code() const { return m_code; }

private:
    std::string m_domain;
    int m_code;
};

/// A compact descriptor of an image's look, for similarity.
struct VornFeaturePrint {
    std::vector<float> values;

    /// Distance to another print: 0 for the same image, larger for less alike images.
    /// Throws VornVisionError when the prints come from different descriptor versions.
    float distance(const VornFeaturePrint& other) const;
};

struct VornImageOffset {
    double dx = 0;
    double dy = 0;
};

namespace VornVisionServices {

/// The recogniser's level of effort.
enum class RecognitionLevel { accurate, fast };

/// One recognition attempt; `simpler` asks for the plainer engine settings (no dictionary
/// correction, a single text block). Throws on failure.
using RecognitionAttempt =
    std::function<VornOCRResult(const VornRGBAImage&, const std::vector<std::string>& languages,
                                RecognitionLevel level, bool simpler)>;

/// Tesseract language names ("eng", "tur") for language tags ("en-US", "tr-TR"), keeping order,
/// dropping duplicates and languages with no installed data; "eng" when nothing is left.
std::vector<std::string> tesseractLanguages(const std::vector<std::string>& languageTags);

/// The lines of text in `image`. Tries the requested level, then the same level with the simpler
/// settings, then the fast level with the simpler settings; only the last attempt's error is thrown.
/// An image without text gives an empty result.
VornOCRResult recognizeText(const VornRGBAImage& image, const std::vector<std::string>& languages,
                            bool accurate);

/// The same ladder over a given attempt function (tests use a fake recogniser).
VornOCRResult recognizeText(const VornRGBAImage& image, const std::vector<std::string>& languages,
                            bool accurate, const RecognitionAttempt& attempt);

/// The tesseract attempt used by recognizeText.
VornOCRResult tesseractAttempt(const VornRGBAImage& image, const std::vector<std::string>& languages,
                               RecognitionLevel level, bool simpler);

/// The feature print of `image`; throws VornVisionError (domain "VornVisionServices", code 1,
/// "Could not compute image feature print.") for an empty or invalid image.
VornFeaturePrint featurePrint(const VornRGBAImage& image);

/// How far the content of `to` lies shifted against `from`, in pixels: dx positive to the right,
/// dy positive downwards (towards later rows). Both images must have the same size; (0, 0) for
/// identical images. Throws VornVisionError for images that cannot be compared.
VornImageOffset translationalOffset(const VornRGBAImage& from, const VornRGBAImage& to);

} // namespace VornVisionServices
