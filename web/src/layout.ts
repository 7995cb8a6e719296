// The shape of layout.json, which the build reads off the desktop's windows
// (vallorn-page-facts): names, places, texts and fonts, and pictures.

export type Rect = [number, number, number, number];

export interface Font {
    family: string;
    px: number;
    bold: boolean;
}

export interface Picture {
    src: string;
    src2x: string;
    rect?: Rect;
}

export interface Label {
    name: string;
    rect: Rect;
    text: string;
    font: Font;
    kind: 'command' | 'link' | 'text';
    accessibleName?: string;
    shown?: boolean;
}

export interface OptionPlace {
    id: string;
    page: number;
    control: string;
    controlRect: Rect;
    caption: string;
    captionRect: Rect;
    captionFont: Font;
    font: Font;
    check: boolean;
}

export interface FieldPlace {
    caption: string;
    captionRect: Rect;
    captionFont: Font;
    control: string;
    controlRect: Rect;
    font: Font;
}

export interface SmallWindow {
    caption: string;
    width: number;
    height: number;
    background: string;
    picture: Picture & { rect: Rect };
    labels: Label[];
}

export interface Layout {
    main: {
        caption: string;
        width: number;
        height: number;
        background: Picture & { rect: Rect };
        icons: Picture[];
        commands: Label[];
        focusOrder: string[];
        startFocus: string;
        options: OptionPlace[];
        weapons: { list: string; rect: Rect; accessibleName: string; font: Font; fields: FieldPlace[] };
        phrases: { secretArea: string; wobblyGnat: string };
        unlistedValueTip: string;
    };
    // What installing the page as an app shows: the desktop's icons and the windows' colour.
    app: { icons: { src: string; size: number; purpose: 'any' | 'maskable' }[]; colour: string };
    // The scheme files' type: the save dialog's name for it, ".wsc" and the MIME type.
    fileType: { description: string; extension: string; mime: string };
    // A link's fragment starts with this word and the form's number.
    linkFormWord: string;
    exitQuestion: SmallWindow;
    saveReport: SmallWindow;
    failureReport: SmallWindow & { answerGap: number; bottomMargin: number; loadCaption: string; saveCaption: string };
    secretArea: SmallWindow;
    wobblyGnat: SmallWindow;
}
