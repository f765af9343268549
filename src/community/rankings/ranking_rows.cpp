/*
 * Grows a pool of rows that are hidden rather than destroyed, so a longer list adds only the
 * difference.
 */
#include "community/rankings/ranking_rows.h"

namespace kestrun {

void RankingRows::EnsureCount(QQmlComponent* prefab, QQuickItem* parent, qsizetype count) {
    if (!prefab || !parent) return;
    while (std::ssize(items) < count) {
        GameObject* row = App().scenes.Instantiate(*prefab, *parent);
        // The pool may stay short of `count`, so callers go by Items().
        if (!row) return;
        auto* item = row->Get<RankingItemUI>();
        items.emplace_back(item ? item : &row->Add<RankingItemUI>());
    }
}

void RankingRows::HideAll() {
    for (const auto& item : items) Hide(item);
}

}  // namespace kestrun
