#pragma once

#include <optional>
#include <vector>

#include "core/text/kestrun_localized_text.h"
#include "engine/ui/picture.h"

namespace kestrun {

struct RankMilestone {
    QString rankName;
    Sprite rankImage;
    int requiredScore = 0;
    /// Its translation; `rankName` is shown where there is none.
    QString rankNameKey;

    QString RankName() const { return KestrunLocalizedText::Get(rankNameKey, rankName); }
    Sprite RankImage() const { return rankImage; }
    int RequiredScore() const { return requiredScore; }
};

/// The ranks and the score that each one takes, in any order.
class RankProgressionConfig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ objectName WRITE Load)

public:
    std::vector<std::optional<RankMilestone>> ranks;

    /// Takes the list from a JSON asset.
    void Load(const QString& path);

    const std::vector<std::optional<RankMilestone>>& Ranks() const { return ranks; }

    /// The highest milestone reached, the later one of a tie; null below them all.
    const RankMilestone* GetRankForScore(int score) const;
};

}  // namespace kestrun
