#pragma once
// State object of a public credits view: follows the kit's UI language so the view redraws its
// texts when it changes. The bump is queued to the main thread, where the view lives.

#include "VornKit/Foundation/VornNotificationCenter.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QObject>

#include <optional>
#include <string>
#include <string_view>

class VornLanguageAwareUIState : public QObject {
    Q_OBJECT
public:
    explicit VornLanguageAwareUIState(std::optional<VornLanguage> languageOverride = std::nullopt,
                                      QObject* parent = nullptr);
    ~VornLanguageAwareUIState() override;

    /// Counts the language changes seen since the object was made; only grows.
    int languageRevision() const { return m_languageRevision; }
    const std::optional<VornLanguage>& languageOverride() const { return m_languageOverride; }
    /// The override, else the language in force now.
    VornLanguage language() const;
    /// The English or Turkish text (or catalogue entry) of the pair in language().
    std::string t(std::string_view en, std::string_view tr) const;
    Qt::LayoutDirection layoutDirection() const;

signals:
    void languageRevisionChanged();

private:
    void bumpRevision();

    std::optional<VornLanguage> m_languageOverride;
    int m_languageRevision = 0;
    VornObserverToken m_observer;
};
