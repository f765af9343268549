#pragma once

#include <QQmlComponent>

#include "community/rankings/ranking_item_ui.h"

namespace kestrun {

/// The rows of a ranking's list, copied from a template as the longest list needs them and never removed.
class RankingRows {
public:
    /// Adds copies of `prefab` under `parent` until there are `count`; they start as the template does.
    void EnsureCount(QQmlComponent* prefab, QQuickItem* parent, qsizetype count);
    void HideAll();

    const std::vector<QPointer<RankingItemUI>>& Items() const { return items; }

private:
    std::vector<QPointer<RankingItemUI>> items;
};

}  // namespace kestrun
