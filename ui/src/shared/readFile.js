// A chosen file's content: as text, or as a data address ("dataURL").
export function readFile(file, as = 'text') {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    if (as === 'dataURL') reader.readAsDataURL(file);
    else reader.readAsText(file);
  });
}
