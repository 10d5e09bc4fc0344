/*
 * Reads text from RGBA images with tesseract and compares images with OpenCV, keeping no state
 * between calls. Text goes through a ladder of up to three attempts; an engine attempt resolves
 * the languages, starts its own engine and turns the found lines into trimmed strings with
 * normalised boxes. The comparison side views the pixels as a matrix and reduces them to grey
 * floats, from which it derives a pixel shift or, together with colour counts, a descriptor.
 * Invalid images and engine failures leave as VornVisionError under one shared domain.
 */
#include "VornKit/Vision/VornVisionServices.h"

#include "VornKit/Foundation/VornASCII.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string_view>

namespace {

constexpr const char* kDomain = "VornVisionServices";

// The descriptor's layout version, stored as its first value so prints of different layouts are
// never compared as if they were alike.
constexpr float kPrintVersion = 1.0f;
// Both sizes fix the print's length: 1 version value, 16 * 16 = 256 shape values and 3 * 16 = 48
// colour values, 305 in all. Changing either one changes the layout, so kPrintVersion has to
// change with it.
constexpr int kThumbSide = 16;
constexpr int kHistogramBins = 16;

struct LanguageName {
    std::string_view tag;
    std::string_view tesseract;
};

// Primary language subtags (and script variants) to tesseract's data names.
constexpr std::array<LanguageName, 30> kLanguageNames{{
    {"en", "eng"},     {"tr", "tur"},     {"de", "deu"},     {"fr", "fra"},     {"es", "spa"},
    {"it", "ita"},     {"pt", "por"},     {"nl", "nld"},     {"sv", "swe"},     {"da", "dan"},
    {"nb", "nor"},     {"no", "nor"},     {"fi", "fin"},     {"pl", "pol"},     {"cs", "ces"},
    {"ru", "rus"},     {"uk", "ukr"},     {"el", "ell"},     {"ar", "ara"},     {"he", "heb"},
    {"hi", "hin"},     {"ja", "jpn"},     {"ko", "kor"},     {"zh-hans", "chi_sim"}, {"zh-hant", "chi_tra"},
    {"zh", "chi_sim"}, {"th", "tha"},     {"vi", "vie"},     {"id", "ind"},     {"hu", "hun"},
}};

// A language tag lower-cased with "_" as "-", the form the table above uses.
std::string tableKey(std::string_view tag) {
    std::string key = VornASCII::lowered(tag);
    std::replace(key.begin(), key.end(), '_', '-');
    return key;
}

// A non-empty TESSDATA_PREFIX wins and is returned unchecked, ahead of the fixed folders, which
// count only when they exist. An empty path means nothing was found; tesseractAttempt then gives
// the engine a null path, which leaves the choice to tesseract.
std::filesystem::path tessdataFolder() {
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix != nullptr && *prefix != '\0') {
        return prefix;
    }
    for (const char* candidate : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
                                  "/usr/share/tessdata"}) {
        if (std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

// With an empty folder the path is relative, so the working directory is searched. The error_code
// overload turns a file system error in this check into false instead of an exception.
bool hasLanguageData(std::string_view name) {
    std::error_code error;
    return std::filesystem::exists(tessdataFolder() / (std::string(name) + ".traineddata"), error);
}

// Borrows the pixels without copying, so the matrix must not outlive `image`. No row step is
// given, which means rows have to be packed at exactly width * 4 bytes.
cv::Mat wrapped(const VornRGBAImage& image) {
    // OpenCV only reads through this header; the const_cast never leads to a write.
    return cv::Mat(image.height, image.width, CV_8UC4, const_cast<std::uint8_t*>(image.pixels.data()));
}

// One channel of floats from 0 to 1: featurePrint reads the result with at<float>, and
// phaseCorrelate needs floating-point input.
cv::Mat grayFloat(const VornRGBAImage& image) {
    cv::Mat gray;
    cv::cvtColor(wrapped(image), gray, cv::COLOR_RGBA2GRAY);
    cv::Mat out;
    gray.convertTo(out, CV_32F, 1.0 / 255.0);
    return out;
}

void requireValid(const VornRGBAImage& image, int code, const char* description) {
    if (!image.isValid()) {
        throw VornVisionError(kDomain, code, description);
    }
}

} // namespace

std::string VornOCRResult::fullText() const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += '\n';
        }
        out += lines[i].text;
    }
    return out;
}

// The order of the checks matters: values[0] is read only once the sizes agree and are not zero.
// The version slot is then left out, and the result is the Euclidean distance over the remaining
// values.
float VornFeaturePrint::distance(const VornFeaturePrint& other) const {
    if (values.size() != other.values.size() || values.empty() || values[0] != other.values[0]) {
        throw VornVisionError(kDomain, 2, "Feature prints of different kinds cannot be compared.");
    }
    double sum = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        double d = static_cast<double>(values[i]) - static_cast<double>(other.values[i]);
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum));
}

namespace VornVisionServices {

std::vector<std::string> tesseractLanguages(const std::vector<std::string>& languageTags) {
    std::vector<std::string> out;
    // Different tags can share a data name: "nb" and "no" both give "nor", which is listed once.
    auto add = [&](std::string_view name) {
        for (const auto& existing : out) {
            if (existing == name) {
                return;
            }
        }
        if (hasLanguageData(name)) {
            out.emplace_back(name);
        }
    };
    for (const auto& tag : languageTags) {
        std::string key = tableKey(tag);
        const LanguageName* best = nullptr;
        // "zh-hant-tw" matches both "zh" and "zh-hant", and the longer entry gives "chi_tra".
        // "eng" does not match "en", since its next character is "g" and not "-"; it reaches the
        // three-letter branch below. A key shorter than the entry already fails the comparison, so
        // the index after it stays in range.
        for (const auto& entry : kLanguageNames) {
            // The longest entry that is the tag itself or a prefix of it ending at a subtag boundary.
            if (key.compare(0, entry.tag.size(), entry.tag) == 0 &&
                (key.size() == entry.tag.size() || key[entry.tag.size()] == '-') &&
                (best == nullptr || entry.tag.size() > best->tag.size())) {
                best = &entry;
            }
        }
        if (best != nullptr) {
            add(best->tesseract);
        } else if (key.size() == 3 && hasLanguageData(key)) {
            add(key); // already a tesseract name
        }
    }
    // Added without a look at the disk, so missing English data shows up only when the engine
    // starts.
    if (out.empty()) {
        out.emplace_back("eng");
    }
    return out;
}

// Only std::exception is caught, so an attempt that throws something else ends the ladder at once.
// The image is passed on unchecked; validating it is the attempt's job.
VornOCRResult recognizeText(const VornRGBAImage& image, const std::vector<std::string>& languages, bool accurate,
                            const RecognitionAttempt& attempt) {
    RecognitionLevel requested = accurate ? RecognitionLevel::accurate : RecognitionLevel::fast;
    try {
        return attempt(image, languages, requested, false);
    } catch (const std::exception&) {
        // Retried below; only the last attempt's error reaches the caller.
    }
    try {
        return attempt(image, languages, requested, true);
    } catch (const std::exception&) {
    }
    return attempt(image, languages, RecognitionLevel::fast, true);
}

VornOCRResult recognizeText(const VornRGBAImage& image, const std::vector<std::string>& languages, bool accurate) {
    return recognizeText(image, languages, accurate, tesseractAttempt);
}

VornOCRResult tesseractAttempt(const VornRGBAImage& image, const std::vector<std::string>& languages,
                               RecognitionLevel level, bool simpler) {
    requireValid(image, 3, "The image is empty.");
    std::string languageList;
    for (const auto& name : tesseractLanguages(languages)) {
        languageList += (languageList.empty() ? "" : "+") + name;
    }
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    std::string folder = tessdataFolder().string();
    if (api->Init(folder.empty() ? nullptr : folder.c_str(), languageList.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
        throw VornVisionError(kDomain, 4, "The text recogniser could not start.");
    }
    api->SetVariable("debug_file", "/dev/null");
    if (simpler) {
        api->SetVariable("load_system_dawg", "0");
        api->SetVariable("load_freq_dawg", "0");
    }
    // Only the accurate level without `simpler` lets the engine work out the page layout; the
    // other combinations treat the image as one block.
    api->SetPageSegMode(level == RecognitionLevel::accurate && !simpler ? tesseract::PSM_AUTO
                                                                         : tesseract::PSM_SINGLE_BLOCK);
    api->SetImage(image.pixels.data(), image.width, image.height, 4, image.width * 4);
    if (api->Recognize(nullptr) != 0) {
        api->End();
        throw VornVisionError(kDomain, 5, "Text recognition failed.");
    }
    VornOCRResult result;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    const double width = image.width;
    const double height = image.height;
    if (it != nullptr) {
        // A `continue` in this do-while jumps to the Next() test, so a skipped line still advances
        // the iterator.
        do {
            // GetUTF8Text returns a new[] array that the caller owns, hence the char[] form of
            // unique_ptr.
            std::unique_ptr<char[]> raw(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (raw == nullptr) {
                continue;
            }
            std::string text(raw.get());
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
                text.pop_back();
            }
            int left = 0, top = 0, right = 0, bottom = 0;
            if (text.empty() || !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
                continue; // a line without a candidate
            }
            VornOCRLine line;
            line.text = std::move(text);
            // Tesseract measures from the top, the result from the bottom. In an image 120 high,
            // top 50 and bottom 80 give y = (120 - 80) / 120 = 0.33 and a height of 30 / 120 =
            // 0.25.
            line.boundingBox = {left / width, (height - bottom) / height, (right - left) / width,
                                (bottom - top) / height};
            line.confidence = std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0f, 0.0f, 1.0f);
            result.lines.push_back(std::move(line));
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api->End();
    return result;
}

VornFeaturePrint featurePrint(const VornRGBAImage& image) {
    requireValid(image, 1, "Could not compute image feature print.");
    VornFeaturePrint print;
    print.values.push_back(kPrintVersion);

    // Shape: a small grey thumbnail, centred and scaled to unit length, so brightness and contrast
    // changes matter less than what is where.
    cv::Mat thumb;
    // The proportions are dropped: wide and tall images land on the same 16 by 16 grid, which
    // keeps prints of different image sizes comparable.
    cv::resize(grayFloat(image), thumb, cv::Size(kThumbSide, kThumbSide), 0, 0, cv::INTER_AREA);
    cv::Scalar mean = cv::mean(thumb);
    thumb -= mean[0];
    double norm = cv::norm(thumb);
    for (int y = 0; y < kThumbSide; ++y) {
        for (int x = 0; x < kThumbSide; ++x) {
            // A uniform image has a norm near 0 after centring; writing zeros avoids that division
            // and keeps the print's length.
            print.values.push_back(norm > 1e-9 ? static_cast<float>(thumb.at<float>(y, x) / norm) : 0.0f);
        }
    }
    // Colour: one normalised histogram per channel, weighted to count as much as the shape.
    const std::size_t pixelCount = image.pixels.size() / 4;
    for (int channel = 0; channel < 3; ++channel) {
        std::array<double, kHistogramBins> bins{};
        for (std::size_t i = 0; i < pixelCount; ++i) {
            // Integer arithmetic maps 0 to 255 onto bins 0 to 15: 127 * 16 / 256 = 7 and 255 * 16
            // / 256 = 15. Alpha, the fourth byte, is not counted.
            bins[image.pixels[i * 4 + static_cast<std::size_t>(channel)] * kHistogramBins / 256] += 1;
        }
        for (double count : bins) {
            print.values.push_back(static_cast<float>(count / static_cast<double>(pixelCount)));
        }
    }
    return print;
}

VornImageOffset translationalOffset(const VornRGBAImage& from, const VornRGBAImage& to) {
    requireValid(from, 6, "The images cannot be compared.");
    requireValid(to, 6, "The images cannot be compared.");
    if (from.width != to.width || from.height != to.height) {
        throw VornVisionError(kDomain, 7, "The images differ in size.");
    }
    cv::Mat a = grayFloat(from);
    cv::Mat b = grayFloat(to);
    cv::Mat window;
    // The correlation treats the images as wrapping round at their borders. The window fades the
    // edges out, so the borders, which do not move with the content, do not pull the result
    // towards zero.
    cv::createHanningWindow(window, a.size(), CV_32F);
    cv::Point2d shift = cv::phaseCorrelate(a, b, window);
    if (!std::isfinite(shift.x) || !std::isfinite(shift.y)) {
        return {};
    }
    return {shift.x, shift.y};
}

} // namespace VornVisionServices
