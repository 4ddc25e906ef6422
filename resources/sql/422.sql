UPDATE t_ver_bd SET num_ver_bd_1=1, num_ver_bd_2=4, comment_bd='Version BD 1.4';
