#pragma once

#include "engine/game_object.h"

namespace kestrun {

/// A list that the player drags and flicks. The look puts a Flickable in `viewport` and the stack of
/// rows in `content`, which grows downwards from the top.
class ScrollView : public GameObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScrollViewBase)

public:
    REFERENCE(QQuickItem, viewport)
    REFERENCE(QQuickItem, content)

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

private:
    float ScrollRange() const;
};

}  // namespace kestrun
