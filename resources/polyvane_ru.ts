<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>ColorSizeControl</name>
    <message>
        <source>Palette</source>
        <translation>Палитра</translation>
    </message>
    <message>
        <source>Repeat colors</source>
        <translation>Повторять цвета</translation>
    </message>
    <message>
        <source>Lines without colors</source>
        <translation>Линии без цвета</translation>
    </message>
    <message>
        <source>Function size</source>
        <translation>Размер функции</translation>
    </message>
    <message>
        <source>Palette size</source>
        <translation>Размер палитры</translation>
    </message>
</context>
<context>
    <name>ConfigDialog</name>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Config Dialog</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Отрисовка</translation>
    </message>
    <message>
        <source>Selection</source>
        <translation>Выделение</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Цвета</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>To change language you must restart the program.</source>
        <translation>Чтобы сменить язык, перезапустите программу.</translation>
    </message>
</context>
<context>
    <name>FilterPanel</name>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>SelectAll</source>
        <translation>Выбрать все</translation>
    </message>
    <message>
        <source>DeselectAll</source>
        <translation>Снять выбор</translation>
    </message>
</context>
<context>
    <name>FunctionControl</name>
    <message>
        <source>Functions</source>
        <translation>Функции</translation>
    </message>
    <message>
        <source>MIN:</source>
        <translation>МИН:</translation>
    </message>
    <message>
        <source>MAX:</source>
        <translation>МАКС:</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>Functions in faces</source>
        <translation>Функции в гранях</translation>
    </message>
    <message>
        <source>Building model...</source>
        <translation>Построение модели...</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>There are no points</source>
        <translation>Нет точек</translation>
    </message>
</context>
<context>
    <name>GLWidget</name>
    <message>
        <source>Change Material Number</source>
        <translation>Изменить номер материала</translation>
    </message>
    <message>
        <source>Input new material number:</source>
        <translation>Введите новый номер материала:</translation>
    </message>
    <message>
        <source>Change Eps</source>
        <translation>Изменить Eps</translation>
    </message>
    <message>
        <source>Input Eps:</source>
        <translation>Введите Eps:</translation>
    </message>
    <message>
        <source>Splicing model...</source>
        <translation>Склейка модели...</translation>
    </message>
    <message>
        <source>Select material</source>
        <translation>Выбор материала</translation>
    </message>
    <message>
        <source>Input material number:</source>
        <translation>Введите номер материала:</translation>
    </message>
    <message>
        <source>Model: %1</source>
        <translation>Модель: %1</translation>
    </message>
    <message>
        <source>There is no selected model.</source>
        <translation>Нет выбранной модели.</translation>
    </message>
    <message>
        <source>X in [%1;%2]; Y in [%3;%4]; Z in [%5;%6]</source>
        <translation>X в [%1;%2]; Y в [%3;%4]; Z в [%5;%6]</translation>
    </message>
    <message>
        <source>; Point: (%1;%2;%3); (Zone number=%4; Vertex number=%5)</source>
        <translation>; Точка: (%1;%2;%3); (Номер зоны=%4; Номер вершины=%5)</translation>
    </message>
    <message>
        <source>Preparing data for draw...</source>
        <translation>Подготовка данных для отрисовки...</translation>
    </message>
    <message>
        <source>Drawing...</source>
        <translation>Отрисовка...</translation>
    </message>
    <message>
        <source>Building model...</source>
        <translation>Построение модели...</translation>
    </message>
    <message>
        <source>Count of tetrahedrons = %1</source>
        <translation>Количество тетраэдров = %1</translation>
    </message>
    <message>
        <source>Count of pyramids = %1</source>
        <translation>Количество пирамид = %1</translation>
    </message>
    <message>
        <source>Count of prisms = %1</source>
        <translation>Количество призм = %1</translation>
    </message>
    <message>
        <source>Count of hexahedrons = %1</source>
        <translation>Количество гексаэдров = %1</translation>
    </message>
    <message>
        <source>File info:</source>
        <translation>Информация о файле:</translation>
    </message>
    <message>
        <source>Count of zones = %1</source>
        <translation>Количество зон = %1</translation>
    </message>
    <message>
        <source>Count of points = %1</source>
        <translation>Количество точек = %1</translation>
    </message>
    <message>
        <source>Count of %1 -gons = %2</source>
        <translation>Количество %1-угольников = %2</translation>
    </message>
    <message>
        <source>Count of functions = %1</source>
        <translation>Количество функций = %1</translation>
    </message>
    <message>
        <source>Model info:</source>
        <translation>Информация о модели:</translation>
    </message>
    <message>
        <source>Min area of N-gon = %1</source>
        <translation>Мин. площадь многоугольника = %1</translation>
    </message>
    <message>
        <source>Max area of N-gon = %1</source>
        <translation>Макс. площадь многоугольника = %1</translation>
    </message>
    <message>
        <source>Min volume of tetrahedron = %1</source>
        <translation>Мин. объём тетраэдра = %1</translation>
    </message>
    <message>
        <source>Max volume of tetrahedron = %1</source>
        <translation>Макс. объём тетраэдра = %1</translation>
    </message>
    <message>
        <source>Euler characteristic = %1</source>
        <translation>Эйлерова характеристика = %1</translation>
    </message>
    <message>
        <source>Count of lost vertices = %1</source>
        <translation>Количество потерянных вершин = %1</translation>
    </message>
    <message>
        <source>Count of outer vertices = %1</source>
        <translation>Количество внешних вершин = %1</translation>
    </message>
    <message>
        <source>Count of inner vertices = %1</source>
        <translation>Количество внутренних вершин = %1</translation>
    </message>
    <message>
        <source>Count of boundary edges = %1</source>
        <translation>Количество граничных рёбер = %1</translation>
    </message>
    <message>
        <source>Count of boundary vertices = %1</source>
        <translation>Количество граничных вершин = %1</translation>
    </message>
    <message>
        <source>Cannot write the image %1.</source>
        <translation>Не удалось записать изображение %1.</translation>
    </message>
</context>
<context>
    <name>GradientControl</name>
    <message>
        <source>Gradient</source>
        <translation>Градиент</translation>
    </message>
</context>
<context>
    <name>IJKControl</name>
    <message>
        <source>IJK control</source>
        <translation>Управление IJK</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>J</source>
        <translation>J</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>ZONE</source>
        <translation>ЗОНА</translation>
    </message>
    <message>
        <source>Boundary</source>
        <translation>Граница</translation>
    </message>
    <message>
        <source>Coordinate surface</source>
        <translation>Координатная поверхность</translation>
    </message>
    <message>
        <source>Edges in intersections</source>
        <translation>Рёбра в сечениях</translation>
    </message>
    <message>
        <source>Zone [0:</source>
        <translation>Зона [0:</translation>
    </message>
    <message>
        <source>I [0:</source>
        <translation>I [0:</translation>
    </message>
    <message>
        <source>J [0:</source>
        <translation>J [0:</translation>
    </message>
    <message>
        <source>K [0:</source>
        <translation>K [0:</translation>
    </message>
</context>
<context>
    <name>IntersectControl</name>
    <message>
        <source>Intersection</source>
        <translation>Сечение</translation>
    </message>
    <message>
        <source>Point:</source>
        <translation>Точка:</translation>
    </message>
    <message>
        <source>Normal:</source>
        <translation>Нормаль:</translation>
    </message>
    <message>
        <source>LoadFromSel</source>
        <translation>Из выбранной</translation>
    </message>
    <message>
        <source>Smooth Intersection</source>
        <translation>Гладкое сечение</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Draw clipping rectangle</source>
        <translation>Рисовать секущий прямоугольник</translation>
    </message>
    <message>
        <source>Building model...</source>
        <translation>Построение модели...</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>Invalid normal</source>
        <translation>Неверная нормаль</translation>
    </message>
    <message>
        <source>There are no points</source>
        <translation>Нет точек</translation>
    </message>
</context>
<context>
    <name>IsoControl</name>
    <message>
        <source>Isosurfaces control</source>
        <translation>Управление изоповерхностями</translation>
    </message>
    <message>
        <source>Uniformity</source>
        <translation>Равномерно</translation>
    </message>
    <message>
        <source>Count of intersections:</source>
        <translation>Количество сечений:</translation>
    </message>
    <message>
        <source>Intersection values:</source>
        <translation>Значения сечений:</translation>
    </message>
    <message>
        <source>Building model...</source>
        <translation>Построение модели...</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>There are no points</source>
        <translation>Нет точек</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Открыть...</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>О&amp;бновить</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Закрыть</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Очистить список</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>Save As .MESH...</source>
        <translation>Сохранить как .MESH...</translation>
    </message>
    <message>
        <source>Save As .OFF...</source>
        <translation>Сохранить как .OFF...</translation>
    </message>
    <message>
        <source>Save As .VTK...</source>
        <translation>Сохранить как .VTK...</translation>
    </message>
    <message>
        <source>Save As .OBJ...</source>
        <translation>Сохранить как .OBJ...</translation>
    </message>
    <message>
        <source>Save As .PLY...</source>
        <translation>Сохранить как .PLY...</translation>
    </message>
    <message>
        <source>Save As .DAT...</source>
        <translation>Сохранить как .DAT...</translation>
    </message>
    <message>
        <source>Save As binary .STL...</source>
        <translation>Сохранить как двоичный .STL...</translation>
    </message>
    <message>
        <source>Save As text .STL...</source>
        <translation>Сохранить как текстовый .STL...</translation>
    </message>
    <message>
        <source>Save As Star CD...</source>
        <translation>Сохранить как Star CD...</translation>
    </message>
    <message>
        <source>Save As Image</source>
        <translation>Сохранить как изображение</translation>
    </message>
    <message>
        <source>Model &amp;Info</source>
        <translation>&amp;Информация о модели</translation>
    </message>
    <message>
        <source>&amp;Preferences</source>
        <translation>&amp;Настройки</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;О программе</translation>
    </message>
    <message>
        <source>Start Position</source>
        <translation>Начальное положение</translation>
    </message>
    <message>
        <source>Rescale to screen</source>
        <translation>Масштабировать по экрану</translation>
    </message>
    <message>
        <source>View &amp;Vertices</source>
        <translation>Показать &amp;вершины</translation>
    </message>
    <message>
        <source>View contour edges</source>
        <translation>Показать контурные рёбра</translation>
    </message>
    <message>
        <source>View surface edges</source>
        <translation>Показать рёбра поверхности</translation>
    </message>
    <message>
        <source>Vie&amp;w Faces</source>
        <translation>Показать &amp;грани</translation>
    </message>
    <message>
        <source>View &amp;Surface</source>
        <translation>Показать &amp;поверхность</translation>
    </message>
    <message>
        <source>Black-and-&amp;white mode</source>
        <translation>&amp;Чёрно-белый режим</translation>
    </message>
    <message>
        <source>&amp;Material</source>
        <translation>&amp;Материал</translation>
    </message>
    <message>
        <source>&amp;Functions</source>
        <translation>&amp;Функции</translation>
    </message>
    <message>
        <source>View Isosurfaces</source>
        <translation>Показать изоповерхности</translation>
    </message>
    <message>
        <source>View Intersect</source>
        <translation>Показать сечение</translation>
    </message>
    <message>
        <source>View Color Lines</source>
        <translation>Показать цветные линии</translation>
    </message>
    <message>
        <source>&amp;Transparent Mode</source>
        <translation>&amp;Прозрачный режим</translation>
    </message>
    <message>
        <source>Show Axes</source>
        <translation>Показать оси</translation>
    </message>
    <message>
        <source>View &amp;BoundingBox</source>
        <translation>Показать &amp;габаритный параллелепипед</translation>
    </message>
    <message>
        <source>View Inner Edges</source>
        <translation>Показать внутренние рёбра</translation>
    </message>
    <message>
        <source>Move Center</source>
        <translation>Переместить центр</translation>
    </message>
    <message>
        <source>Rotate to X</source>
        <translation>Повернуть к X</translation>
    </message>
    <message>
        <source>Rotate to Y</source>
        <translation>Повернуть к Y</translation>
    </message>
    <message>
        <source>Rotate to Z</source>
        <translation>Повернуть к Z</translation>
    </message>
    <message>
        <source>Show in 3D-Stereo</source>
        <translation>Показать в 3D-стерео</translation>
    </message>
    <message>
        <source>Show in FullScreen</source>
        <translation>Во весь экран</translation>
    </message>
    <message>
        <source>Show Ruler</source>
        <translation>Показать линейку</translation>
    </message>
    <message>
        <source>Mass Select</source>
        <translation>Массовое выделение</translation>
    </message>
    <message>
        <source>Multi select</source>
        <translation>Множественное выделение</translation>
    </message>
    <message>
        <source>Clear selection</source>
        <translation>Снять выделение</translation>
    </message>
    <message>
        <source>Edit selection</source>
        <translation>Изменить выделенное</translation>
    </message>
    <message>
        <source>Splice vertices</source>
        <translation>Склеить вершины</translation>
    </message>
    <message>
        <source>Fill material zeros</source>
        <translation>Заполнить нулевые материалы</translation>
    </message>
    <message>
        <source>Edit Point</source>
        <translation>Изменить точку</translation>
    </message>
    <message>
        <source>Find border Edges</source>
        <translation>Найти граничные рёбра</translation>
    </message>
    <message>
        <source>Find border material Edges</source>
        <translation>Найти рёбра границ материалов</translation>
    </message>
    <message>
        <source>Centering all models by selected point</source>
        <translation>Центрировать все модели по выбранной точке</translation>
    </message>
    <message>
        <source>Transform all models as active model</source>
        <translation>Преобразовать все модели как активную</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>Панель инструментов</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>SaveAs</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>Recent files...</source>
        <translation>Недавние файлы...</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>Operations</source>
        <translation>Операции</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Параметры</translation>
    </message>
    <message>
        <source>Panels</source>
        <translation>Панели</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Освещение</translation>
    </message>
    <message>
        <source>Polyvane</source>
        <translation>Polyvane</translation>
    </message>
    <message>
        <source>Monochrome</source>
        <translation>Монохромное</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>Спереди</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Сверху</translation>
    </message>
    <message>
        <source>TopRight</source>
        <translation>Сверху справа</translation>
    </message>
    <message>
        <source>Unknown error open file.</source>
        <translation>Неизвестная ошибка открытия файла.</translation>
    </message>
    <message>
        <source>Error opening file.</source>
        <translation>Ошибка открытия файла.</translation>
    </message>
    <message>
        <source>Error filetype.</source>
        <translation>Ошибка: тип файла.</translation>
    </message>
    <message>
        <source>Error: there is no memory.</source>
        <translation>Ошибка: недостаточно памяти.</translation>
    </message>
    <message>
        <source>Error: there are less than two points in the face.</source>
        <translation>Ошибка: в грани меньше двух точек.</translation>
    </message>
    <message>
        <source>Error: the file is unexpectedly ended.</source>
        <translation>Ошибка: файл неожиданно закончился.</translation>
    </message>
    <message>
        <source>Error: there is no points in file.</source>
        <translation>Ошибка: в файле нет точек.</translation>
    </message>
    <message>
        <source>Error: cannot read this type of primitives.</source>
        <translation>Ошибка: этот тип примитивов не читается.</translation>
    </message>
    <message>
        <source>Error: trying to save more than one block in OFF/MESH.</source>
        <translation>Ошибка: попытка сохранить больше одного блока в OFF/MESH.</translation>
    </message>
    <message>
        <source>(line %1)</source>
        <translation>(строка %1)</translation>
    </message>
</context>
<context>
    <name>MaterialsControl</name>
    <message>
        <source>Materials</source>
        <translation>Материалы</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>Change Material Number</source>
        <translation>Изменить номер материала</translation>
    </message>
    <message>
        <source>Input old material number:</source>
        <translation>Введите старый номер материала:</translation>
    </message>
    <message>
        <source>Input new material number:</source>
        <translation>Введите новый номер материала:</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Old material does not exist in original model!</source>
        <translation>Старого материала нет в исходной модели!</translation>
    </message>
</context>
<context>
    <name>ModelClass</name>
    <message>
        <source>; %1 = %2</source>
        <translation>; %1 = %2</translation>
    </message>
    <message>
        <source>; Mesh #%1</source>
        <translation>; Сетка #%1</translation>
    </message>
    <message>
        <source>; %1-gon</source>
        <translation>; %1-угольник</translation>
    </message>
    <message>
        <source>; Tetrahedron</source>
        <translation>; Тетраэдр</translation>
    </message>
    <message>
        <source>; Pyramid</source>
        <translation>; Пирамида</translation>
    </message>
    <message>
        <source>; Triangleprizm</source>
        <translation>; Треугольная призма</translation>
    </message>
    <message>
        <source>; Hexahedron</source>
        <translation>; Гексаэдр</translation>
    </message>
    <message>
        <source>; pt=%1</source>
        <translation>; pt=%1</translation>
    </message>
    <message>
        <source> pn=%1</source>
        <translation> pn=%1</translation>
    </message>
    <message>
        <source> # %1</source>
        <translation> # %1</translation>
    </message>
    <message>
        <source>; Material # %1</source>
        <translation>; Материал # %1</translation>
    </message>
    <message>
        <source>; Grid #%1</source>
        <translation>; Решётка #%1</translation>
    </message>
    <message>
        <source>; IJK=(%1;%2;%3)</source>
        <translation>; IJK=(%1;%2;%3)</translation>
    </message>
    <message>
        <source>Name: </source>
        <translation>Имя: </translation>
    </message>
    <message>
        <source>FileName: </source>
        <translation>Имя файла: </translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>Сцена</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Материал</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Переменная</translation>
    </message>
    <message>
        <source>Variable0</source>
        <translation>Переменная0</translation>
    </message>
    <message>
        <source>Intersect p:(</source>
        <translation>Сечение p:(</translation>
    </message>
    <message>
        <source>) n:(</source>
        <translation>) n:(</translation>
    </message>
    <message>
        <source>Intersect </source>
        <translation>Сечение </translation>
    </message>
    <message>
        <source>Sm. intersect </source>
        <translation>Гл. сечение </translation>
    </message>
    <message>
        <source>Iso(</source>
        <translation>Изо(</translation>
    </message>
    <message>
        <source>=</source>
        <translation>=</translation>
    </message>
    <message>
        <source>)</source>
        <translation>)</translation>
    </message>
    <message>
        <source>Isosurface </source>
        <translation>Изоповерхность </translation>
    </message>
</context>
<context>
    <name>NeighboursControl</name>
    <message>
        <source>Cells neighbours</source>
        <translation>Соседи ячеек</translation>
    </message>
    <message>
        <source>Finding for...</source>
        <translation>Искать для...</translation>
    </message>
    <message>
        <source>Cell by number</source>
        <translation>Ячейка по номеру</translation>
    </message>
    <message>
        <source>Selected vertex</source>
        <translation>Выбранная вершина</translation>
    </message>
    <message>
        <source>Current selection</source>
        <translation>Текущее выделение</translation>
    </message>
    <message>
        <source>Vertex by number</source>
        <translation>Вершина по номеру</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Уровень</translation>
    </message>
    <message>
        <source>Level number</source>
        <translation>Номер уровня</translation>
    </message>
    <message>
        <source>Just selected level</source>
        <translation>Только последний уровень</translation>
    </message>
    <message>
        <source>Vertex</source>
        <translation>Вершина</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Номер</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>Зона</translation>
    </message>
    <message>
        <source>Cell</source>
        <translation>Ячейка</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>J</source>
        <translation>J</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>Cell type</source>
        <translation>Тип ячейки</translation>
    </message>
    <message>
        <source>Pyramid</source>
        <translation>Пирамида</translation>
    </message>
    <message>
        <source>Triangle prism</source>
        <translation>Треугольная призма</translation>
    </message>
    <message>
        <source>Tetrahedron</source>
        <translation>Тетраэдр</translation>
    </message>
    <message>
        <source>Hexahedron</source>
        <translation>Гексаэдр</translation>
    </message>
    <message>
        <source>Cell num (%1)</source>
        <translation>Номер ячейки (%1)</translation>
    </message>
    <message>
        <source>Zone (%1)</source>
        <translation>Зона (%1)</translation>
    </message>
    <message>
        <source>I (0..%1)</source>
        <translation>I (0..%1)</translation>
    </message>
    <message>
        <source>J (0..%1)</source>
        <translation>J (0..%1)</translation>
    </message>
    <message>
        <source>K (0..%1)</source>
        <translation>K (0..%1)</translation>
    </message>
</context>
<context>
    <name>ObjectsControl</name>
    <message>
        <source>Objects</source>
        <translation>Объекты</translation>
    </message>
    <message>
        <source>name</source>
        <translation>имя</translation>
    </message>
    <message>
        <source>v</source>
        <translation>в</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>Show/Hide</source>
        <translation>Показать/Скрыть</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
</context>
<context>
    <name>OpacityControl</name>
    <message>
        <source>Opacity</source>
        <translation>Непрозрачность</translation>
    </message>
</context>
<context>
    <name>PointControl</name>
    <message>
        <source>Point control</source>
        <translation>Точка</translation>
    </message>
    <message>
        <source>X:</source>
        <translation>X:</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>Z:</source>
        <translation>Z:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
</context>
<context>
    <name>Polyvane</name>
    <message>
        <source>Opening file</source>
        <translation>Открытие файла</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>Loading file...</source>
        <translation>Загрузка файла...</translation>
    </message>
    <message>
        <source>Do you want to reopen the last file?</source>
        <translation>Открыть последний файл снова?</translation>
    </message>
    <message>
        <source>Reopening file</source>
        <translation>Повторное открытие файла</translation>
    </message>
    <message>
        <source>Saving file</source>
        <translation>Сохранение файла</translation>
    </message>
    <message>
        <source>Save file As...</source>
        <translation>Сохранить файл как...</translation>
    </message>
    <message>
        <source>There is no selected model.</source>
        <translation>Нет выбранной модели.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 уже существует.
Заменить его?</translation>
    </message>
    <message>
        <source>The &lt;b&gt;%1&lt;/b&gt; is a 3d viewer.&lt;br/&gt;</source>
        <translation>&lt;b&gt;%1&lt;/b&gt; — программа просмотра 3D-моделей.&lt;br/&gt;</translation>
    </message>
    <message>
        <source>Current version %2&lt;br/&gt;</source>
        <translation>Текущая версия %2&lt;br/&gt;</translation>
    </message>
    <message>
        <source>Compiled in %3 %4.</source>
        <translation>Собрано %3 %4.</translation>
    </message>
    <message>
        <source>About %1 v %2</source>
        <translation>О программе %1 v %2</translation>
    </message>
    <message>
        <source>Load settings</source>
        <translation>Загрузка настроек</translation>
    </message>
    <message>
        <source>Saving settings</source>
        <translation>Сохранение настроек</translation>
    </message>
    <message>
        <source>Save image As...</source>
        <translation>Сохранить изображение как...</translation>
    </message>
</context>
<context>
    <name>PrimitivesControl</name>
    <message>
        <source>Pyramid</source>
        <translation>Пирамида</translation>
    </message>
    <message>
        <source>Triangle prism</source>
        <translation>Треугольная призма</translation>
    </message>
    <message>
        <source>Tetrahedron</source>
        <translation>Тетраэдр</translation>
    </message>
    <message>
        <source>Hexahedron</source>
        <translation>Гексаэдр</translation>
    </message>
    <message>
        <source>Primitives</source>
        <translation>Примитивы</translation>
    </message>
</context>
<context>
    <name>QWidget</name>
    <message>
        <source>Points</source>
        <translation>Точки</translation>
    </message>
    <message>
        <source>Edges</source>
        <translation>Рёбра</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Фон</translation>
    </message>
    <message>
        <source>Front faces</source>
        <translation>Лицевые грани</translation>
    </message>
    <message>
        <source>Back faces</source>
        <translation>Обратные грани</translation>
    </message>
    <message>
        <source>Boundary edges</source>
        <translation>Граничные рёбра</translation>
    </message>
    <message>
        <source>Selected primitives</source>
        <translation>Выделенные примитивы</translation>
    </message>
    <message>
        <source>Selection Edges</source>
        <translation>Рёбра выделения</translation>
    </message>
    <message>
        <source>Axis</source>
        <translation>Оси</translation>
    </message>
    <message>
        <source>Clipping plane</source>
        <translation>Секущая плоскость</translation>
    </message>
    <message>
        <source>Points and Cells numbers</source>
        <translation>Номера точек и ячеек</translation>
    </message>
    <message>
        <source>The thickness</source>
        <translation>Толщина</translation>
    </message>
    <message>
        <source>Points thickness:</source>
        <translation>Толщина точек:</translation>
    </message>
    <message>
        <source>Selected points thickness:</source>
        <translation>Толщина выделенных точек:</translation>
    </message>
    <message>
        <source>Lines thickness:</source>
        <translation>Толщина линий:</translation>
    </message>
    <message>
        <source>Boundary lines thickness:</source>
        <translation>Толщина граничных линий:</translation>
    </message>
    <message>
        <source>Axis thickness:</source>
        <translation>Толщина осей:</translation>
    </message>
    <message>
        <source>Draw settings</source>
        <translation>Параметры отрисовки</translation>
    </message>
    <message>
        <source>Draw all points</source>
        <translation>Рисовать все точки</translation>
    </message>
    <message>
        <source>Draw visible points</source>
        <translation>Рисовать видимые точки</translation>
    </message>
    <message>
        <source>By material selection</source>
        <translation>Выделение по материалу</translation>
    </message>
    <message>
        <source>Select all materials</source>
        <translation>Выделять все материалы</translation>
    </message>
    <message>
        <source>Select active material</source>
        <translation>Выделять активный материал</translation>
    </message>
    <message>
        <source>By points selection</source>
        <translation>Выделение по точкам</translation>
    </message>
    <message>
        <source>Select triangle, if all points are selected</source>
        <translation>Выделять треугольник, если выделены все его точки</translation>
    </message>
    <message>
        <source>Select triangle, if any point is selected</source>
        <translation>Выделять треугольник, если выделена любая его точка</translation>
    </message>
    <message>
        <source>By visible selection</source>
        <translation>Выделение по видимости</translation>
    </message>
    <message>
        <source>Select all primitives</source>
        <translation>Выделять все примитивы</translation>
    </message>
    <message>
        <source>Select visible primitives</source>
        <translation>Выделять видимые примитивы</translation>
    </message>
    <message>
        <source>Neighbours faces</source>
        <translation>Соседние грани</translation>
    </message>
    <message>
        <source>Finding neighbours on fly</source>
        <translation>Искать соседей на лету</translation>
    </message>
    <message>
        <source>Printing settings</source>
        <translation>Параметры печати</translation>
    </message>
    <message>
        <source>Printing quality:</source>
        <translation>Качество печати:</translation>
    </message>
    <message>
        <source>Open settings</source>
        <translation>Параметры открытия</translation>
    </message>
    <message>
        <source>Show only last model</source>
        <translation>Показывать только последнюю модель</translation>
    </message>
    <message>
        <source>Hide opened models (when opening new one)</source>
        <translation>Скрывать открытые модели (при открытии новой)</translation>
    </message>
    <message>
        <source>Scale all models to screen</source>
        <translation>Масштабировать все модели по экрану</translation>
    </message>
    <message>
        <source>Autocentering opening model</source>
        <translation>Центрировать открываемую модель</translation>
    </message>
    <message>
        <source>Load materials as cell functions</source>
        <translation>Загружать материалы как функции ячеек</translation>
    </message>
    <message>
        <source>Copy transform matrix</source>
        <translation>Копировать матрицу преобразования</translation>
    </message>
    <message>
        <source>Saving settings</source>
        <translation>Параметры сохранения</translation>
    </message>
    <message>
        <source>Save color as material (if possible)</source>
        <translation>Сохранять цвет как материал (если возможно)</translation>
    </message>
    <message>
        <source>Save material in OFF (if possible)</source>
        <translation>Сохранять материал в OFF (если возможно)</translation>
    </message>
    <message>
        <source>Use BSP-sort</source>
        <translation>Использовать BSP-сортировку</translation>
    </message>
    <message>
        <source>Language settings</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Interface language:</source>
        <translation>Язык интерфейса:</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Цвета</translation>
    </message>
</context>
<context>
    <name>SaveLoss</name>
    <message>
        <source>Not saved in the %1 file: %2.</source>
        <translation>Не сохранено в файле %1: %2.</translation>
    </message>
</context>
<context>
    <name>Stereo3DControl</name>
    <message>
        <source>Stereo 3D settings</source>
        <translation>Настройки 3D-стерео</translation>
    </message>
    <message>
        <source>Invert R vs L</source>
        <translation>Поменять П и Л</translation>
    </message>
    <message>
        <source>ortho</source>
        <translation>орто</translation>
    </message>
    <message>
        <source>frustum</source>
        <translation>перспектива</translation>
    </message>
    <message>
        <source>Eye X-diff</source>
        <translation>Смещение глаз по X</translation>
    </message>
    <message>
        <source>Near</source>
        <translation>Ближняя</translation>
    </message>
    <message>
        <source>Eye Z</source>
        <translation>Глаз Z</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Фокус</translation>
    </message>
    <message>
        <source>Focus Z</source>
        <translation>Фокус Z</translation>
    </message>
    <message>
        <source>Far</source>
        <translation>Дальняя</translation>
    </message>
</context>
<context>
    <name>ZonesControl</name>
    <message>
        <source>Zones</source>
        <translation>Зоны</translation>
    </message>
</context>
</TS>
