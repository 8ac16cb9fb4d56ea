#pragma once
// The mnemonics of a menu bar: every entry has one, and within the bar and within every menu each
// letter may lead to one entry only, or the key stops at the first and the user never reaches the
// second.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <map>
#include <string>
#include <vector>

namespace test_support {

// The letter after the single "&" of a text, upper case; empty without one.
inline QString MnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            continue;
        }
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.mid(i + 1, 1).toUpper();
    }
    return {};
}

// "menu: letter: first, second" for every letter that two entries of one menu share.
inline void CollectRepeatedMnemonics(const QString& where, const QList<QAction*>& actions,
                                     std::vector<std::string>& repeated) {
    std::map<QString, QString> taken;
    for (QAction* action : actions) {
        const QString text = action->text();
        const QString letter = MnemonicOf(text);
        if (!letter.isEmpty()) {
            const auto [at, added] = taken.emplace(letter, text);
            if (!added) {
                repeated.push_back(
                    (where + ": " + letter + ": " + at->second + ", " + text).toStdString());
            }
        }
        if (action->menu() != nullptr) {
            CollectRepeatedMnemonics(text, action->menu()->actions(), repeated);
        }
    }
}

inline std::vector<std::string> RepeatedMnemonics(const QMenuBar& bar) {
    std::vector<std::string> repeated;
    CollectRepeatedMnemonics(QStringLiteral("menu bar"), bar.actions(), repeated);
    return repeated;
}

// "menu: entry" for every entry of a text that no key reaches (separators have none).
inline void CollectEntriesWithoutMnemonic(const QString& where, const QList<QAction*>& actions,
                                          std::vector<std::string>& missing) {
    for (QAction* action : actions) {
        const QString text = action->text();
        if (!action->isSeparator() && MnemonicOf(text).isEmpty()) {
            missing.push_back((where + ": " + text).toStdString());
        }
        if (action->menu() != nullptr) {
            CollectEntriesWithoutMnemonic(text, action->menu()->actions(), missing);
        }
    }
}

inline std::vector<std::string> EntriesWithoutMnemonic(const QMenuBar& bar) {
    std::vector<std::string> missing;
    CollectEntriesWithoutMnemonic(QStringLiteral("menu bar"), bar.actions(), missing);
    return missing;
}

} // namespace test_support
