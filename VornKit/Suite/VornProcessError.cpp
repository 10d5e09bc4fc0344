/*
 * Pairs each failure code with a text fixed when the error is made, so a later language change
 * does not alter what().
 */
#include "VornKit/Suite/VornProcessError.h"

#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <string>

VornProcessError::VornProcessError(Code code, const std::string& description)
    : std::runtime_error(description), m_code(code) {}

VornProcessError VornProcessError::binaryNotFound(std::string_view name) {
    const std::string quoted(name);
    return {Code::binaryNotFound, vornText("Required executable '" + quoted + "' was not found.",
                                           "Gerekli '" + quoted + "' aracı bulunamadı.")};
}

VornProcessError VornProcessError::nonZeroExit(std::int32_t exitCode, std::string_view stderrText) {
    const std::string_view trimmed = VornUTF8::trimmed(stderrText);
    if (!trimmed.empty()) {
        // The exit code is lost here: code 2 with "no such file\n" gives "no such file", while
        // blank stderr gives "Process exited with code 2."
        return {Code::nonZeroExit, std::string(trimmed)};
    }
    return {Code::nonZeroExit, "Process exited with code " + std::to_string(exitCode) + "."};
}

VornProcessError VornProcessError::cancelled() {
    return {Code::cancelled, vornText("Operation cancelled.", "İşlem iptal edildi.")};
}

VornProcessError VornProcessError::outputTooLarge(std::string_view name) {
    const std::string quoted(name);
    // The limit is spelled out in both texts, so they must change together with the runner's
    // fullCaptureLimit.
    return {Code::outputTooLarge, vornText("Output of '" + quoted + "' exceeded 64 MiB.",
                                           "'" + quoted + "' çıktısı 64 MiB sınırını aştı.")};
}
