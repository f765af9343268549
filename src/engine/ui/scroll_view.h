#pragma once

#include "engine/game_object.h"

namespace kestrun {

/// A list that the player drags and flicks. The look puts a Flickable in `viewport` and an item in
/// `content`, whose active children this stacks downwards from the top. Rows far outside the view are
/// hidden, so that a long list costs a frame no more than a short one.
class ScrollView : public GameObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScrollViewBase)

public:
    REFERENCE(QQuickItem, viewport)
    REFERENCE(QQuickItem, content)
    FIELD(float, spacing, 0)
    FIELD(float, padding, 0)

    /// 0 shows the bottom of the content and 1 its top; a content that fits shows its bottom, so reads 0.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);

    /// How far the top of the content lies above the top of the view.
    float ContentOffset() const;
    void SetContentOffset(float offset);
    float ContentHeight() const;

    /// Stops a flick that is still running.
    void StopMovement();
    /// Lays out the content now instead of before the next drawing.
    void ForceLayout();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void updatePolish() override;

private:
    Q_SLOT void OnScrolled();
    float ScrollRange() const;
    void Layout();
    void Cull();
};

}  // namespace kestrun
