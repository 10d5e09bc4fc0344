#pragma once
// The small control that opens the makers' feedback page in the browser, pre-filled with the app,
// its version, a kind and the language: a compact icon capsule or a labelled glass pill.

#include "VornKit/Chrome/VornFeedbackService.h"

#include <QWidget>

#include <optional>
#include <string>

class VornGlassButton;

enum class VornFeedbackButtonStyle {
    compactIcon,
    labeledPill,
};

class VornFeedbackButton final : public QWidget {
    Q_OBJECT
public:
    VornFeedbackButton(std::string appName, VornAppVersion version, VornFeedbackKind kind, VornLanguage language,
                       VornFeedbackButtonStyle style, std::optional<std::string> baseURL, QWidget* parent = nullptr,
                       VornFeedbackService::UrlOpener opener = {});

    VornFeedbackButtonStyle buttonStyle() const { return m_style; }
    /// Opens the page, as a click does.
    void activate();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string m_appName;
    VornAppVersion m_version;
    VornFeedbackKind m_kind;
    VornLanguage m_language;
    VornFeedbackButtonStyle m_style;
    std::optional<std::string> m_baseURL;
    VornFeedbackService::UrlOpener m_opener;
    VornGlassButton* m_pill = nullptr;
    bool m_pressed = false;
};
