import QtQuick
import Kestrun.Engine

PictureBase {
    id: picture

    // The largest scale that the picture is shown at, so that it stays sharp.
    property real oversampling: 1

    Item {
        width: picture.width * picture.fillAmount
        height: picture.height
        clip: picture.fillAmount < 1

        Image {
            width: picture.width
            height: picture.height
            source: picture.sprite ? "qrc:/art/" + picture.sprite + ".svg" : ""
            sourceSize: Qt.size(Math.ceil(width * Stage.canvasScale * picture.oversampling),
                                Math.ceil(height * Stage.canvasScale * picture.oversampling))
        }
    }
}
