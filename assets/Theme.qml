pragma Singleton
import QtQuick

// Every colour, font and measure that the screens share. The art uses the same palette.
QtObject {
    readonly property color ink: "#33203d"
    readonly property color white: "#ffffff"
    readonly property color paper: "#fff6e0"
    readonly property color sand: "#f6dfb0"
    readonly property color gold: "#ffc52e"
    readonly property color green: "#5fcf45"
    readonly property color blue: "#2fa8ff"
    readonly property color red: "#ff5252"
    readonly property color deepBlue: "#1c6fd6"
    readonly property color deepRed: "#d63a4a"
    readonly property color glow: "#ffe27a"
    readonly property color disabled: "#b5adbd"
    readonly property color shine: "#66ffffff"
    readonly property color dim: "#b8221430"

    readonly property string displayFont: "League Spartan"
    readonly property string textFont: "Noto Sans"
    // The same letters, for what others write in any script: Qt warns when it shapes Devanagari in a
    // font without it before it falls back, and this one has it.
    readonly property string anyScriptFont: "Noto Sans Devanagari"

    readonly property real outline: 8
    readonly property real radius: 44
}
