// The chat page's script. The client hands every line in as an object
// {NAME, MSG} of page markup it has already escaped; the line's template
// and the number of lines kept come from the client's "external" object over
// the web channel.
"use strict";

var external = null;

// Fills "{{KEY}}" places with the object's values in one pass, so that a
// value is never searched for further places.
String.prototype.format = function (obj) {
    var text = String(this);
    if (obj === undefined)
        return text;
    return text.replace(/\{\{([^{}]+)\}\}/g, function (place, key) {
        return Object.prototype.hasOwnProperty.call(obj, key) ? String(obj[key]) : place;
    });
};

// Keeps the page to the client's number of lines, the oldest going first,
// so that a long lesson's chat stays quick.
function appendLine(template, line) {
    if (!external)
        return;
    var placeholder = document.getElementById("placeholder");
    $(placeholder).append(template.format(line));
    while (placeholder.childElementCount > external.keptLines)
        placeholder.removeChild(placeholder.firstElementChild);
    window.scrollTo(0, document.body.scrollHeight);
}

function appendLHtml(line) {
    appendLine(external && external.msgLHtmlTmpl, line);
}

function appendRHtml(line) {
    appendLine(external && external.msgRHtmlTmpl, line);
}

function appendSysHtml(line) {
    appendLine(external && external.msgSysHtmlTmpl, line);
}

function clear() {
    $("#placeholder").html("");
}

// A picture's address in the page is the client's scheme followed by the
// picture's own address, which is what a click hands on.
var pictureScheme = "kobalu-picture:";

function onClickon(img) {
    var src = img.src;
    if (src.indexOf(pictureScheme) === 0)
        src = src.slice(pictureScheme.length);
    try {
        src = decodeURIComponent(src);
    } catch (e) {
        // A malformed escape: the address goes as it is.
    }
    if (external)
        external.showImage(src);
}

new QWebChannel(qt.webChannelTransport, function (channel) {
    external = channel.objects.external;
    external.pageReady();
});
